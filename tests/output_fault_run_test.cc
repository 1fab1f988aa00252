// Standard output that fails during the run: a full disk, a reader that
// went away, the operator's file-size limit. The run ends with the error
// report, the line on standard error says that the failure was standard
// output's and not a board file's, and every record is whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

// Enough records that their lines fill the output's buffer many times.
constexpr int kRecords = 5000;

TEST(OutputFaultRunTest, AFailedWriteOfStandardOutputIsNamedAsSuch) {
  struct Case {
    const char* name;
    int (*open)();
    std::string line;
  };
  const Case cases[] = {
      {"a full disk", [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); },
       "faprobe: Disk full: standard output: No space left on device\n"},
      {"a pipe whose reader is gone",
       [] {
         int ends[2];
         if (pipe2(ends, O_CLOEXEC) != 0) return -1;
         close(ends[0]);
         return ends[1];
       },
       "faprobe: Device I/O error: standard output: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    const std::string records = MakeBigAreaBoard(board, kRecords);
    const int output = c.open();
    if (output < 0) GTEST_SKIP() << "cannot open " << c.name;
    const ProgramRun run =
        RunFaprobeWithOutput(board.bbs, {}, "/dev/zero", BoardEnvironment(board), output);
    close(output);
    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.errors, c.line);
    EXPECT_EQ(CheckDatabaseByRules(records, ReadFile(board.bbs / "DATA" / "BIG.DAT")), "");
    // The usage and the version, which answer before any run, fail the same
    // way: a script that asked for them learns that it did not get them.
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(option);
      const int answerOutput = c.open();
      ASSERT_GE(answerOutput, 0);
      const ProgramRun answer = RunFaprobeWithOutput(board.bbs, {option}, "/dev/zero",
                                                     BoardEnvironment(board), answerOutput);
      close(answerOutput);
      EXPECT_EQ(answer.termSignal, 0);
      EXPECT_EQ(answer.exitCode, 255);
      EXPECT_EQ(answer.errors, c.line);
    }
  }
}

// A run under the limit of `ulimit -f`, standard output on `output`. TMPDIR
// names a folder that is not there: the program makes no file of its own there, but
// ThreadSanitizer's runtime writes half a megabyte into TMPDIR as the
// program starts, before main, and a limit below that would end the
// program by SIGXFSZ before any of its own code ran.
ProgramRun RunWithFileSizeLimit(const Board& board, const std::vector<std::string>& arguments,
                                std::uint64_t limit, int output) {
  std::vector<std::string> environment = BoardEnvironment(board);
  environment.push_back("TMPDIR=" + (board.root.path / "no-such-folder").string());
  return UnderFileSizeLimit(limit, [&] {
    return RunFaprobeWithOutput(board.bbs, arguments, "/dev/zero", environment, output);
  });
}

// Reaching the limit is a write error like a full disk, reported as one,
// never the end of the program by SIGXFSZ.
TEST(OutputFaultRunTest, TheFileSizeLimitIsAWriteErrorAndNeverKillsTheRun) {
  // Standard output into a file: 2000 areas that share one database of one
  // record give lines enough to pass the limit, while the database is only
  // ever written at its start, well below the limit.
  {
    Board board;
    MakeBoard(board);
    WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A'));
    WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
    std::string areas;
    for (int n = 0; n < 2000; ++n) areas += DatabaseRecordBytes("ONE", "C:\\FILES", "Area", 'A');
    areas += DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'Z');
    WriteFile(board.bbs / "DATABASE.CFG", areas);
    PutFile(board.driveC / "FILES" / "X.TXT", "x", 0);
    WriteFile(board.bbs / "DATA" / "ONE.DAT", FileRecordBytes("X.TXT", 1, 0));
    const fs::path outputPath = board.root.path / "output";
    const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(output, 0);
    const ProgramRun run = RunWithFileSizeLimit(board, {}, 30000, output);
    close(output);
    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, 255);
    // After the warnings of the configuration check, the error's line.
    EXPECT_TRUE(run.errors.ends_with("\nfaprobe: Disk full: standard output: File too large\n"))
        << run.errors;
    EXPECT_EQ(fs::file_size(outputPath), 30000u);
  }
  // The usage of --help, written before the run starts, into a file that
  // may not grow at all: an error like the run's own.
  {
    Board board;
    MakeBoard(board);
    const fs::path outputPath = board.root.path / "usage";
    const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(output, 0);
    const ProgramRun run = RunWithFileSizeLimit(board, {"--help"}, 0, output);
    close(output);
    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.errors, "faprobe: Disk full: standard output: File too large\n");
    EXPECT_EQ(fs::file_size(outputPath), 0u);
  }
  // The report's header, written before anything else, cannot be stored.
  {
    Board board;
    const std::string records = MakeBigAreaBoard(board, 3);
    const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(output, 0);
    const fs::path report = board.root.path / "report.csv";
    const ProgramRun run = RunWithFileSizeLimit(board, {"--report=" + report.string()}, 0, output);
    close(output);
    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, 73);
    EXPECT_NE(run.errors.find("File too large"), std::string::npos) << run.errors;
    EXPECT_TRUE(ReadFile(board.bbs / "DATA" / "BIG.DAT") == records);
  }
}

}  // namespace
}  // namespace faprobe::test
