// A record write past the operator's file-size limit (ulimit -f) ends the
// run with the "Disk full" report, records before it written, instead of
// the run being killed in the middle of an area.
#include <gtest/gtest.h>

#include <string>

#include "support/board_builder.h"
#include "support/expected_records.h"

namespace faprobe::test {
namespace {

TEST(FileSizeLimitTest, WritePastTheLimitIsDiskFull) {
  Board board;
  MakeBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A'));
  WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  WriteFile(board.bbs / "DATABASE.CFG",
            Joined({DatabaseRecordBytes("AREA", "C:\\FILES", "Area", 'A'),
                    DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'A')}));
  // Three records: the limit of 1024 bytes lies inside record 2.
  const std::string records =
      Joined({FileRecordBytes("ONE.ZIP", 1, 1), FileRecordBytes("TWO.ZIP", 1, 2),
              FileRecordBytes("THREE.ZIP", 1, 3)});
  WriteFile(board.bbs / "DATA" / "AREA.DAT", records);
  WriteFile(board.bbs / "keys", std::string(64, 'x'));

  const ProgramRun run = UnderFileSizeLimit(
      1024, [&] { return RunFaprobe(board.bbs, {}, board.bbs / "keys", BoardEnvironment(board)); });

  EXPECT_EQ(run.termSignal, 0);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.output.find("\r\nDisk full in module FAPR610B at address "), std::string::npos)
      << run.output;
  const std::string after = ReadFile(board.bbs / "DATA" / "AREA.DAT");
  ASSERT_EQ(after.size(), records.size());
  EXPECT_EQ(after.substr(0, 582), AfterMissing(records.substr(0, 582)));
  EXPECT_EQ(after.substr(1024), records.substr(1024));  // nothing past the limit
}

}  // namespace
}  // namespace faprobe::test
