// Another program cuts an area database short while the scan is in it.
// The database never grows back: the records past the new end are neither
// shown, counted nor written, standard error gets one line naming the
// database with both lengths, and the run goes on with the next area.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/fault_board.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

constexpr int kRecords = 20000;
constexpr int kSecondRecords = 3;

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

struct CutCase {
  const char* name;
  std::size_t cutTo;  // the database's new length in bytes
};

TEST(ShrinkingDatabaseTest, RecordsPastTheNewEndAreNeitherShownCountedNorWritten) {
  const std::vector<CutCase> cases = {
      {"at a record's end", 15000 * kFileRecordBytes},
      {"in the middle of a record", 15000 * kFileRecordBytes + 100},
      {"to nothing", 0},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, kRecords, kSecondRecords);
    const fs::path errors = board.root.path / "errors";

    // The scan is held back by its output pipe, which the test reads only
    // as far as the first file line: it is then a few thousand records on
    // at most.
    SpawnedRun spawned = SpawnFaprobe(board.bbs, {}, "/dev/zero", BoardEnvironment(board), errors);
    std::string output;
    ASSERT_TRUE(ReadUntil(spawned, FoundLine("C:\\FILES\\A.TXT", std::nullopt, ""), output));
    ASSERT_EQ(truncate(MainDatabase(board).c_str(), static_cast<off_t>(c.cutTo)), 0);
    const ProgramRun run = DrainAndWait(spawned, output);
    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, 0);

    // Area A's lines: one per record processed, all before the second area.
    const std::size_t secondAt = run.output.find(WorkingLine("Second area"));
    ASSERT_NE(secondAt, std::string::npos);
    const std::string mainLines = run.output.substr(0, secondAt);
    const std::size_t shown = Count(mainLines, FoundLine("C:\\FILES\\A.TXT", std::nullopt, "")) +
                              Count(mainLines, MissingLine("C:\\FILES\\B.TXT"));
    const std::size_t wholeLeft = c.cutTo / kFileRecordBytes;
    if (wholeLeft > 0) {
      EXPECT_EQ(shown, wholeLeft);
    } else {
      EXPECT_GE(shown, 1u);
    }
    std::string processed = std::to_string(shown + kSecondRecords);
    processed.insert(0, 5 - std::min<std::size_t>(5, processed.size()), ' ');
    EXPECT_NE(run.output.find("Processed    " + processed + " files."), std::string::npos);

    const std::string after = ReadFile(MainDatabase(board));
    ASSERT_EQ(after.size(), c.cutTo);  // never grown back
    EXPECT_EQ(LeadingUpdated(board.mainUpdated, after), static_cast<long>(wholeLeft));
    // The piece of a record left at the end is as the other program left it.
    EXPECT_TRUE(after.substr(wholeLeft * kFileRecordBytes) ==
                board.mainBefore.substr(wholeLeft * kFileRecordBytes,
                                        c.cutTo - wholeLeft * kFileRecordBytes));
    EXPECT_TRUE(ReadFile(SecondDatabase(board)) == board.secondUpdated);

    const std::string expectedError =
        "faprobe: C:\\BBS\\DATA\\MAIN    .dat: cut short during the scan, from " +
        std::to_string(board.mainBefore.size()) + " to " + std::to_string(c.cutTo) +
        " bytes; the area ends at the new end\n";
    // Beside the line of the cut: the warning of the board's last record,
    // which holds an area, and the count of the files missing.
    const std::string errorLines = ReadFile(errors);
    EXPECT_TRUE(errorLines.starts_with("faprobe: warning: area A (Never visited)")) << errorLines;
    EXPECT_NE(errorLines.find("\n" + expectedError + "faprobe: warning: "), std::string::npos)
        << errorLines;
  }
}

}  // namespace
}  // namespace faprobe::test
