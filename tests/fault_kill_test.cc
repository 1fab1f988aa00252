// Killed and signalled runs over an area of 100,000 records. After SIGKILL
// at any moment, the records written are the leading ones, each whole and
// updated by its rule, and the rest are as they were. SIGTERM and SIGHUP
// on a terminal end the run at its next safe point with exit status
// 128 + the signal, the records whole and the terminal given back; after
// SIGKILL on a terminal it stays in raw mode, as nothing can restore it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/board_builder.h"
#include "support/fault_board.h"
#include "support/pty_run.h"
#include "support/record_check.h"
#include "support/sanitizer_settings.h"

namespace faprobe::test {
namespace {

constexpr int kBigRecords = 100000;

// The program with standard input of NUL bytes (no key, never an end) and
// its output thrown away, so that nothing but the scan paces it.
pid_t StartQuietRun(const Board& board) {
  std::vector<std::string> envp = WithSanitizerSettings(BoardEnvironment(board));
  std::vector<char*> envPointers;
  for (std::string& text : envp) envPointers.push_back(text.data());
  envPointers.push_back(nullptr);
  const std::string cwd = board.bbs.string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int input = open("/dev/zero", O_RDONLY);
    const int output = open("/dev/null", O_WRONLY);
    if (input < 0 || output < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(input, 0);
    dup2(output, 1);
    dup2(output, 2);
    char* argv[] = {const_cast<char*>(FAPROBE_BINARY), nullptr};
    execve(argv[0], argv, envPointers.data());
    _exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(FaultKillTest, KilledAtRandomMomentsTheWrittenRecordsAreALeadingRunOfWholeOnes) {
  FaultBoard board;
  MakeFaultBoard(board, kBigRecords, 2);

  // One whole run first: how long it takes, and that it updates everything.
  const auto start = std::chrono::steady_clock::now();
  const int status = WaitFor(StartQuietRun(board));
  const auto fullRun = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(CheckDatabaseAgainst(board.mainBefore, board.mainUpdated, ReadFile(MainDatabase(board)),
                                 kBigRecords),
            "");

  std::mt19937 random(20261222);  // fixed, so that a failure can be repeated
  // Kills fall within the first half of a whole run's time, so that they
  // land while the scan is busy even when later runs go faster than the
  // first one (a warm cache, a machine less loaded than a moment ago).
  const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(fullRun) / 2;
  std::uniform_int_distribution<long> moment(0, longest.count());
  int cutShort = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    WriteFile(MainDatabase(board), board.mainBefore);
    WriteFile(SecondDatabase(board), board.secondBefore);
    const long delay = moment(random);
    SCOPED_TRACE("killed after " + std::to_string(delay) + " microseconds");
    const pid_t pid = StartQuietRun(board);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(pid, SIGKILL);
    const int killed = WaitFor(pid);

    const std::string after = ReadFile(MainDatabase(board));
    const long written = LeadingUpdated(board.mainUpdated, after);
    if (WIFSIGNALED(killed)) ++cutShort;
    ASSERT_EQ(CheckDatabaseAgainst(board.mainBefore, board.mainUpdated, after, written), "");
    const std::string second = ReadFile(SecondDatabase(board));
    if (written < kBigRecords) {
      ASSERT_EQ(second, board.secondBefore);
    }
    ASSERT_EQ(CheckDatabaseAgainst(board.secondBefore, board.secondUpdated, second), "");
  }
  // Kills really landed while the scan was busy.
  EXPECT_GE(cutShort, 5);
}

TEST(FaultKillTest, TermAndHangupOnATerminalEndAtASafePointAndGiveTheTerminalBack) {
  // SIGKILL last: nothing can give the terminal back then, which shows
  // that the check of the modes sees a terminal left in raw mode.
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signalNumber);
    FaultBoard board;
    MakeFaultBoard(board, kBigRecords, 2);
    // The path shows only in the lines of the scan.
    PtyScript script;
    script.signalAfter = "C:\\FILES\\A.TXT";
    script.signalNumber = signalNumber;
    const PtyRun run = RunOnPty(board.bbs, {}, BoardEnvironment(board), script);
    if (signalNumber == SIGKILL) {
      EXPECT_EQ(run.termSignal, SIGKILL);
      EXPECT_FALSE(run.modesGivenBack);
    } else {
      EXPECT_EQ(run.termSignal, 0);
      EXPECT_EQ(run.exitCode, 128 + signalNumber);
      EXPECT_TRUE(run.modesGivenBack);
      EXPECT_TRUE(run.cursorShown);
      EXPECT_EQ(run.output.find("Hit any key"), std::string::npos);
    }

    const std::string after = ReadFile(MainDatabase(board));
    const long written = LeadingUpdated(board.mainUpdated, after);
    EXPECT_LT(written, kBigRecords);
    EXPECT_EQ(CheckDatabaseAgainst(board.mainBefore, board.mainUpdated, after, written), "");
    EXPECT_EQ(ReadFile(SecondDatabase(board)), board.secondBefore);
  }
}

}  // namespace
}  // namespace faprobe::test
