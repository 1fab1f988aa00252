// --read-only: a look at the board by an account that may not write it.
// The scan shows, counts and reports as a real run does, but no board file
// is opened for writing or created, and the rights to write are never
// looked at, so a board that the run may not write is checked to the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/fault_board.h"
#include "support/file_bytes.h"

namespace faprobe::test {
namespace {

constexpr std::string_view kReadOnlyLine =
    "faprobe: read-only run: no board file was written or created";

// A board whose databases may not be opened for writing: every open of a
// ".dat" file with the right to write is refused, as for an account that
// may only read them.
std::vector<std::string> ReadOnlyDatabases(const FaultBoard& board,
                                           std::vector<std::string> more = {}) {
  more.push_back("FAULT_SHIM_READ_ONLY=1");
  return FaultEnvironment(board, more);
}

TEST(ReadOnlyRunTest, ABoardThatMayNotBeWrittenIsCheckedToTheEnd) {
  FaultBoard board;
  MakeFaultBoard(board, 6, 3);
  fs::remove(SecondDatabase(board));  // a database that a real run would create
  const fs::path report = board.root.path / "check.csv";
  const ProgramRun run =
      RunFaprobe(board.bbs, {"--read-only", "--strict", "--report=" + report.string()}, "/dev/zero",
                 ReadOnlyDatabases(board));
  EXPECT_EQ(run.exitCode, 1) << run.errors;  // files are missing
  EXPECT_TRUE(ReadFile(MainDatabase(board)) == board.mainBefore);
  EXPECT_FALSE(fs::exists(SecondDatabase(board)));
  EXPECT_NE(run.output.find("Processed        6 files."), std::string::npos);
  EXPECT_NE(run.output.find("Missing          3 files."), std::string::npos);
  EXPECT_NE(run.output.find("      FAPROBE ran to completion\r\n"
                            "      Read-only: no board file was written\r\n"),
            std::string::npos);
  EXPECT_NE(run.errors.find("SECOND  .dat (host path " + SecondDatabase(board).string() +
                            ") does not exist, so this read-only run took it as empty"),
            std::string::npos)
      << run.errors;
  EXPECT_TRUE(run.errors.ends_with(std::string(kReadOnlyLine) + " but the report " +
                                   report.string() + "\n"))
      << run.errors;
  // The report holds a row per record, as a real run's does.
  const std::string rows = ReadFile(report);
  EXPECT_EQ(CountOf(rows, ",found,"), 3u);  // the outcome; the records were left missing
  EXPECT_EQ(CountOf(rows, ",missing,,"), 3u);
  EXPECT_EQ(CountOf(rows, ",back\r\n"), 3u);
}

// The endings of a read-only run say that nothing was written; a signal or
// ESC does not claim records were written.
TEST(ReadOnlyRunTest, AStoppedReadOnlyRunSaysNothingWasWritten) {
  FaultBoard board;
  MakeFaultBoard(board, 6, 3);
  const ProgramRun run = RunFaprobeWithInput(board, {"--read-only"}, "xx\x1b");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(ReadFile(MainDatabase(board)) == board.mainBefore);
  EXPECT_NE(run.errors.find("faprobe: stopped with ESC after 1 file; the rest were not checked\n"),
            std::string::npos)
      << run.errors;
  EXPECT_TRUE(run.errors.ends_with(std::string(kReadOnlyLine) + "\n")) << run.errors;
}

TEST(ReadOnlyRunTest, ReadOnlyWithDryRunIsRefusedBeforeAnythingIsRead) {
  FaultBoard board;
  MakeFaultBoard(board, 2, 1);
  const ProgramRun run =
      RunFaprobe(board.bbs, {"--read-only", "--dry-run"}, "/dev/zero", BoardEnvironment(board));
  EXPECT_EQ(run.exitCode, 64);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "faprobe: --read-only and --dry-run: give one; --read-only only reads the board, "
            "--dry-run also checks that a real run could write it; see faprobe --help\n");
  EXPECT_TRUE(ReadFile(MainDatabase(board)) == board.mainBefore);
}

}  // namespace
}  // namespace faprobe::test
