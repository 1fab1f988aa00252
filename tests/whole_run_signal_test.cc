// A terminating signal ends the run at its next safe point: every record
// shown is written, the rest stay as they were, the line on standard error
// says how many files were done, and the exit status is 128 + the signal
// number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/expected_records.h"
#include "support/process_wait.h"
#include "support/pty_run.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

// The signal as the line on standard error names it.
std::string SignalName(int signalNumber) {
  return signalNumber == SIGTERM  ? "SIGTERM"
         : signalNumber == SIGINT ? "SIGINT (Ctrl+C)"
                                  : "SIGHUP";
}

TEST(WholeRunSignalTest, TerminatingSignalsEndTheRunAtTheNextSafePoint) {
  // Enough records that the run is still busy when the signal comes: its
  // output pipe fills up while the test does not read it.
  constexpr int kRecords = 20000;
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    Board board;
    const std::string records = MakeBigAreaBoard(board, kRecords);

    // Standard input of NUL bytes: the key polls never see ESC nor an end.
    const fs::path errors = board.root.path / "errors";
    SpawnedRun spawned = SpawnFaprobe(board.bbs, {}, "/dev/zero", BoardEnvironment(board), errors);
    std::string output;
    const std::string foundLine = FoundLine("C:\\COMMON\\X.TXT", std::nullopt, "");
    ASSERT_TRUE(ReadUntil(spawned, foundLine, output));
    ASSERT_EQ(kill(spawned.pid, signalNumber), 0);
    const ProgramRun run = DrainAndWait(spawned, output);

    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, 128 + signalNumber);
    const std::string head = RunStart("A") + WorkingLine("Big area");
    ASSERT_EQ(run.output.substr(0, head.size()), head);
    // Nothing but whole found lines after the title: no summary.
    const std::size_t shown = CountOf(run.output, foundLine);
    EXPECT_EQ(run.output.size(), head.size() + shown * foundLine.size());
    EXPECT_GE(shown, 1u);
    EXPECT_LT(shown, static_cast<std::size_t>(kRecords));
    // The line on standard error says how many files were done.
    EXPECT_EQ(ReadFile(errors), "faprobe: ended by " + SignalName(signalNumber) + " after " +
                                    std::to_string(shown) + (shown == 1 ? " file" : " files") +
                                    "; their records are written, the rest were not checked\n");

    // The records shown are written, the rest as they were.
    EXPECT_EQ(
        CheckDatabaseAgainst(records, EachAfterFound(records),
                             ReadFile(board.bbs / "DATA" / "BIG.DAT"), static_cast<long>(shown)),
        "");
  }
}

// The area prompt reads a redirected standard input: a signal ends it as
// it ends the scan, whether the input never waits nor ends (/dev/zero,
// whose NUL bytes the line takes no notice of, so the answer never comes)
// or waits (a pipe that gives nothing). Nothing of the board is written.
struct PromptSignalCase {
  const char* name;
  bool silentPipe;      // input: a pipe whose writer writes nothing; else /dev/zero
  bool outputTerminal;  // output: a terminal, to be given back; else a pipe
  int signalNumber;
};

TEST(WholeRunSignalTest, TerminatingSignalsEndTheAreaPromptOnRedirectedInput) {
  std::vector<PromptSignalCase> cases;
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    cases.push_back({"/dev/zero to a pipe", false, false, signalNumber});
    cases.push_back({"/dev/zero to a terminal", false, true, signalNumber});
    cases.push_back({"a silent pipe to a pipe", true, false, signalNumber});
  }
  for (const PromptSignalCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(c.signalNumber));
    Board board;
    const std::string records = MakeBigAreaBoard(board, 3);
    WriteFile(board.bbs / "DBGROUP.CFG", "");  // no group: the prompt asks
    const std::string head = RunStart("") + PromptLine() + "? ";
    if (c.outputTerminal) {
      PtyScript script;
      script.signalAfter = "Enter file area identifiers";
      script.signalNumber = c.signalNumber;
      script.inputPath = "/dev/zero";
      const PtyRun run = RunOnPty(board.bbs, {}, BoardEnvironment(board), script, 10);
      EXPECT_EQ(run.termSignal, 0);
      EXPECT_EQ(run.exitCode, 128 + c.signalNumber);
      EXPECT_TRUE(run.cursorShown) << "the terminal is given back";
      EXPECT_TRUE(run.modesGivenBack);
      RecordProperty(std::string(c.name) + " ms", std::to_string(run.signalToExitMs));
    } else {
      const fs::path fifo = board.root.path / "input";
      int writer = -1;
      if (c.silentPipe) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Open for both ends, so the run's open of the reading end does not
        // wait; the test keeps it open and writes nothing.
        writer = open(fifo.c_str(), O_RDWR);
        ASSERT_GE(writer, 0);
      }
      const fs::path errorFile = board.root.path / "errors";
      SpawnedRun spawned = SpawnFaprobe(board.bbs, {}, c.silentPipe ? fifo : "/dev/zero",
                                        BoardEnvironment(board), errorFile);
      std::string output;
      ASSERT_TRUE(ReadUntil(spawned, head, output));
      ASSERT_EQ(kill(spawned.pid, c.signalNumber), 0);
      double signalToExitMs = -1;
      const int exitCode = WaitForEnd(spawned.pid, 10, signalToExitMs);
      if (writer >= 0) close(writer);
      RecordProperty(std::string(c.name) + " ms", std::to_string(signalToExitMs));
      EXPECT_EQ(exitCode, 128 + c.signalNumber);
      const ProgramRun rest = DrainAndWait(spawned, output);
      EXPECT_EQ(rest.output, head) << "no more output after the prompt";
      EXPECT_EQ(ReadFile(errorFile),
                "faprobe: ended by " + SignalName(c.signalNumber) +
                    " after 0 files; their records are written, the rest were not checked\n");
    }
    EXPECT_TRUE(ReadFile(board.bbs / "DATA" / "BIG.DAT") == records) << "the database changed";
  }
}

}  // namespace
}  // namespace faprobe::test
