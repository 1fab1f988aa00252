// Another program writes to an area database while the scan runs: it
// appends records and rewrites one that the scan has not reached and one
// that it has passed. The run goes on to its end; the records counted at
// the open are the ones processed, the appended ones are left alone, a
// record rewritten before the scan reaches it is processed as rewritten,
// and one rewritten behind the scan keeps the other program's bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/fault_board.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

constexpr int kRecords = 20000;

void WriteAt(const fs::path& path, std::string_view bytes, off_t offset) {
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

TEST(OtherWriterTest, AppendedRecordsAreLeftAloneAndRewrittenOnesFollowTheScan) {
  FaultBoard board;
  MakeFaultBoard(board, kRecords, 1);
  // No trailing bytes here: appended records start right after the last one.
  const std::string before = board.mainBefore.substr(0, kRecords * kFileRecordBytes);
  WriteFile(MainDatabase(board), before);

  // The scan is held back by its output pipe, which the test reads only
  // as far as the first file line: it is then at most a few thousand
  // records on.
  SpawnedRun spawned = SpawnFaprobe(board.bbs, {}, "/dev/zero", BoardEnvironment(board));
  std::string output;
  ASSERT_TRUE(ReadUntil(spawned, FoundLine("C:\\FILES\\A.TXT", std::nullopt, ""), output));

  const std::string appended = AlternatingRecords(4, 5000);
  const std::string ahead = FileRecordBytes("A.TXT", -9, 7777);  // for record 19,001
  const std::string behind = FileRecordBytes("B.TXT", 3, 8888);  // for record 1
  WriteAt(MainDatabase(board), appended, static_cast<off_t>(before.size()));
  WriteAt(MainDatabase(board), ahead, static_cast<off_t>(19000 * kFileRecordBytes));
  WriteAt(MainDatabase(board), behind, 0);

  const ProgramRun run = DrainAndWait(spawned, output);
  EXPECT_EQ(run.exitCode, 0);
  // The records counted at the open of each area: 20,000 and 1.
  EXPECT_NE(run.output.find("Processed    20001 files."), std::string::npos);

  std::string expected = UpdatedByRules(before);
  expected.replace(19000 * kFileRecordBytes, kFileRecordBytes, UpdatedByRules(ahead));
  expected.replace(0, kFileRecordBytes, behind);
  expected += appended;
  const std::string after = ReadFile(MainDatabase(board));
  ASSERT_EQ(after.size(), expected.size());
  EXPECT_EQ(LeadingUpdated(expected, after), kRecords + 4);
}

}  // namespace
}  // namespace faprobe::test
