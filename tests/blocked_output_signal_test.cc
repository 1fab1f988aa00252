// A terminating signal while a write to standard output or to the terminal
// blocks (a reader that does not read): the run still ends with the usual
// signal end, at once, with every record whole, the terminal's modes given
// back, and exit status 128 + the signal. Output not yet written is
// dropped. The reader never reads again, so a run that waited for it would
// never end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/expected_records.h"
#include "support/process_wait.h"
#include "support/pty_run.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

constexpr int kRecords = 20000;

struct BlockedCase {
  const char* name;
  bool terminal;  // the terminal is not read; else a pipe that is not read
  int signalNumber;
};

TEST(BlockedOutputSignalTest, SignalEndsTheRunWhileAWriteBlocks) {
  const std::vector<BlockedCase> cases = {
      {"pipe, SIGTERM", false, SIGTERM},  {"pipe, SIGINT", false, SIGINT},
      {"pipe, SIGHUP", false, SIGHUP},    {"terminal, SIGTERM", true, SIGTERM},
      {"terminal, SIGINT", true, SIGINT}, {"terminal, SIGHUP", true, SIGHUP},
  };
  for (const BlockedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    const std::string before = MakeBigAreaBoard(board, kRecords, NumberedFileName);
    const std::string allUpdated = EachAfterMissing(before);
    int exitCode = -1;
    double signalToExitMs = -1;
    if (c.terminal) {
      PtyScript script;
      script.signalAfter = "C:\\COMMON\\N";
      script.signalNumber = c.signalNumber;
      script.blockOutput = true;
      const PtyRun run = RunOnPty(board.bbs, {}, BoardEnvironment(board), script, 30);
      ASSERT_TRUE(run.blockedInWrite);
      EXPECT_EQ(run.termSignal, 0);
      EXPECT_TRUE(run.modesGivenBack);
      exitCode = run.exitCode;
      signalToExitMs = run.signalToExitMs;
    } else {
      SpawnedRun spawned = SpawnFaprobe(board.bbs, {}, "/dev/zero", BoardEnvironment(board));
      std::string output;
      ASSERT_TRUE(ReadUntil(spawned, MissingLine("C:\\COMMON\\N00000.TXT"), output));
      ASSERT_TRUE(WaitUntilBlockedInWrite(spawned.pid, 20));
      ASSERT_EQ(kill(spawned.pid, c.signalNumber), 0);
      exitCode = WaitForEnd(spawned.pid, 20, signalToExitMs);
      close(spawned.outputFd);
    }
    EXPECT_EQ(exitCode, 128 + c.signalNumber);
    RecordProperty(std::string(c.name) + " ms", std::to_string(signalToExitMs));
    std::printf("%s: %.1f ms from the signal to the end\n", c.name, signalToExitMs);

    // Records 1 to k are updated, the rest as they were.
    const std::string after = ReadFile(board.bbs / "DATA" / "BIG.DAT");
    const long written = LeadingUpdated(allUpdated, after);
    EXPECT_GE(written, 1);
    EXPECT_LT(written, kRecords);
    EXPECT_EQ(CheckDatabaseAgainst(before, allUpdated, after, written), "");
  }
}

}  // namespace
}  // namespace faprobe::test
