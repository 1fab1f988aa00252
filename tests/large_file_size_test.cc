// Sizes that the 32-bit size field of a record cannot hold. With /S a file
// of 4 GiB or more is stored as 4,294,967,295 (all bits set) and shown as
// the size format shows that value read as a signed number, -1; never as
// its size with the high bits cut off. Sizes from 2 GiB to 4 GiB - 1 keep
// their 32 bits and show negative. The files are sparse: they cost no disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/expected_records.h"

namespace faprobe::test {
namespace {

struct SizeCase {
  const char* fileName;
  int64_t size;
  int32_t stored;  // the size field afterwards, read as the signed number the screen shows
};

TEST(LargeFileSizeTest, SizesTheFieldCannotHoldAreStoredAsItsLargestValue) {
  const std::vector<SizeCase> cases = {
      {"SMALL.ZIP", 1234, 1234},
      {"TWO.ZIP", 2147483647, 2147483647},         // 2 GiB - 1
      {"OVER2.ZIP", 2147483648, -2147483647 - 1},  // 2 GiB: negative, as the field reads
      {"THREE.ZIP", 3221225472, -1073741824},      // 3 GiB
      {"FOUR1.ZIP", 4294967295, -1},               // 4 GiB - 1, the largest it holds
      {"FOUR.ZIP", 4294967296, -1},                // 4 GiB
      {"FOUR7.ZIP", 4294967303, -1},               // 4 GiB + 7, not 7
      {"SIX.ZIP", 6000000000, -1},                 // not 1,705,032,704
      {"HUGE.ZIP", int64_t{1} << 42, -1},          // 4 TiB, not 0
  };
  Board board;
  MakeBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A'));
  WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  WriteFile(board.bbs / "DATABASE.CFG",
            Joined({DatabaseRecordBytes("BIG", "C:\\FILES", "Big files", 'A'),
                    DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'A')}));
  std::vector<std::string> records;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const fs::path file = board.driveC / "FILES" / cases[i].fileName;
    WriteFile(file, "");
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(cases[i].size)), 0);
    records.push_back(FileRecordBytes(cases[i].fileName, 1, static_cast<int>(i)));
  }
  WriteFile(board.bbs / "DATA" / "BIG.DAT", Joined(records));

  const ProgramRun run = RunFaprobeWithInput(board, {"/S "}, std::string(64, 'x'));
  EXPECT_EQ(run.exitCode, 0);
  const std::string after = ReadFile(board.bbs / "DATA" / "BIG.DAT");
  ASSERT_EQ(after.size(), records.size() * 582);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].fileName);
    const std::string path = std::string("C:\\FILES\\") + cases[i].fileName;
    EXPECT_NE(run.output.find(FoundLine(path, cases[i].stored, "")), std::string::npos);
    EXPECT_TRUE(after.substr(i * 582, 582) ==
                AfterFound(records[i], cases[i].stored, std::nullopt));
  }
}

}  // namespace
}  // namespace faprobe::test
