// Two runs on one board: the first holds the board's lock on DBGROUP.CFG
// from before it reads the board (or empties its report) until it ends;
// a second run ends at once with exit code 75 and a line naming the first
// one's process, or waits with --wait-lock=SECONDS, and leaves the board
// and the first one's outputs as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/board_lock.h"
#include "host/file.h"
#include "support/fault_board.h"
#include "support/file_bytes.h"
#include "support/process_wait.h"

namespace faprobe::test {
namespace {

// The board's lock as another run holds it, taken by the test with the
// program's own host call.
struct HeldLock {
  explicit HeldLock(const fs::path& file) {
    int err = 0;
    fd = OpenFile(file.string(), FileAccess::kRead, err);
    if (fd >= 0 && TryBoardLock(fd, err) != BoardLockTry::kTaken) Release();
  }
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  void Release() {
    if (fd >= 0) CloseDescriptor(fd);
    fd = -1;
  }
  int fd = -1;
};

std::string InUseLine(const Board& board, pid_t holder) {
  return "faprobe: the board is in use by another run: process " + std::to_string(holder) +
         " holds the lock on DBGROUP.CFG (" + (board.bbs / "DBGROUP.CFG").string() +
         "); nothing was read or written; --wait-lock=SECONDS waits for it\n";
}

// A report that the first run is writing: the second run must leave it be.
constexpr std::string_view kFirstRunsReport =
    "area,title,record,path,outcome,size,modified,host_path,note\r\n"
    "A,Main area,1,C:\\FILES\\A.TXT,found,1,2001-06-01T12:00:00+00:00,/x/A.TXT,\r\n";

struct SecondRunCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string lineEnd;  // how the line on standard error ends, after the holder
  double leastSeconds;  // the run waits at least this long first
};

TEST(BoardLockRunTest, ASecondRunEndsWith75NamingTheHolderAndTouchesNothing) {
  const SecondRunCase cases[] = {
      {"a real run", {}, " holds the lock on", 0},
      {"a dry run (it writes a report)", {"--dry-run"}, " holds the lock on", 0},
      {"a read-only run", {"--read-only", "--strict"}, " holds the lock on", 0},
      {"--wait-lock=0 tries once", {"--wait-lock=0"}, " holds the lock on", 0},
      {"--wait-lock=1, still held after it", {"--wait-lock=1"}, " still held the lock on", 1.0},
  };
  for (const SecondRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, 4, 2);
    const fs::path report = board.root.path / "check.csv";
    WriteFile(report, kFirstRunsReport);
    const HeldLock held(board.bbs / "DBGROUP.CFG");
    ASSERT_GE(held.fd, 0);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--report=" + report.string());
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run =
        RunFaprobe(board.bbs, arguments, "/dev/zero", BoardEnvironment(board), 20);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.exitCode, 75) << run.errors;
    const std::string holder = "process " + std::to_string(getpid());
    EXPECT_TRUE(run.errors.starts_with("faprobe: the board is in use by another run: " + holder +
                                       c.lineEnd + " DBGROUP.CFG (" +
                                       (board.bbs / "DBGROUP.CFG").string() + ")"))
        << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    if (c.leastSeconds == 0) {
      EXPECT_EQ(run.errors, InUseLine(board, getpid()));
    }
    EXPECT_GE(took.count(), c.leastSeconds);
    EXPECT_LT(took.count(), c.leastSeconds + 5);
    // Nothing was drawn, read or written: the screen, the databases and the
    // first run's report are as they were.
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(ReadFile(MainDatabase(board)) == board.mainBefore);
    EXPECT_TRUE(ReadFile(SecondDatabase(board)) == board.secondBefore);
    EXPECT_EQ(ReadFile(report), kFirstRunsReport);
  }
}

// Waits up to `seconds` for the run to end; true when it has.
bool EndsWithin(pid_t pid, double seconds, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(BoardLockRunTest, AWaitingRunGoesOnWhenTheLockIsGivenBackInTime) {
  FaultBoard board;
  MakeFaultBoard(board, 4, 2);
  HeldLock held(board.bbs / "DBGROUP.CFG");
  ASSERT_GE(held.fd, 0);
  const fs::path errors = board.root.path / "errors.txt";
  SpawnedRun spawned =
      SpawnFaprobe(board.bbs, {"--wait-lock=10"}, "/dev/zero", BoardEnvironment(board), errors);
  // It waits: no screen, no record written.
  std::string output;
  int status = 0;
  EXPECT_FALSE(EndsWithin(spawned.pid, 0.7, status));
  pollfd ready{spawned.outputFd, POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 0), 0);
  EXPECT_TRUE(ReadFile(MainDatabase(board)) == board.mainBefore);
  held.Release();
  const ProgramRun run = DrainAndWait(spawned, output);
  EXPECT_EQ(run.exitCode, 0) << ReadFile(errors);
  EXPECT_NE(run.output.find("Processed        6 files."), std::string::npos) << run.output;
  EXPECT_TRUE(ReadFile(MainDatabase(board)) == board.mainUpdated);
  EXPECT_EQ(ReadFile(errors).find("in use"), std::string::npos);
}

TEST(BoardLockRunTest, ASignalWhileWaitingEndsTheRunWith128PlusItsNumber) {
  FaultBoard board;
  MakeFaultBoard(board, 4, 2);
  const HeldLock held(board.bbs / "DBGROUP.CFG");
  ASSERT_GE(held.fd, 0);
  const fs::path errors = board.root.path / "errors.txt";
  SpawnedRun spawned =
      SpawnFaprobe(board.bbs, {"--wait-lock=60"}, "/dev/zero", BoardEnvironment(board), errors);
  int status = 0;
  ASSERT_FALSE(EndsWithin(spawned.pid, 0.5, status));
  ASSERT_EQ(kill(spawned.pid, SIGTERM), 0);
  ASSERT_TRUE(EndsWithin(spawned.pid, 5, status));
  close(spawned.outputFd);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(ReadFile(errors),
            "faprobe: ended by SIGTERM while waiting for the board's lock on DBGROUP.CFG (" +
                (board.bbs / "DBGROUP.CFG").string() + "), which process " +
                std::to_string(getpid()) + " holds; nothing was read or written\n");
  EXPECT_TRUE(ReadFile(MainDatabase(board)) == board.mainBefore);
}

// Two real runs: the first waits at the area prompt, holding the lock; a
// second one is turned away naming it, a third waits for it and runs once
// the first has ended, which gave the lock back with its end.
TEST(BoardLockRunTest, ARunAtThePromptKeepsTheNextRunsOffTheBoardUntilItEnds) {
  FaultBoard board;
  MakeFaultBoard(board, 4, 2);
  WriteFile(board.bbs / "DBGROUP.CFG", "");  // no group: the prompt asks
  const fs::path answer = board.root.path / "answer";
  ASSERT_EQ(mkfifo(answer.c_str(), 0600), 0);
  // Held open for writing, so the first run's open of it does not wait.
  const int answerFd = open(answer.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(answerFd, 0);
  SpawnedRun first = SpawnFaprobe(board.bbs, {}, answer, BoardEnvironment(board));
  std::string firstOutput;
  ASSERT_TRUE(ReadUntil(first, "Enter file area identifiers", firstOutput)) << firstOutput;

  const ProgramRun second = RunFaprobe(board.bbs, {}, "/dev/zero", BoardEnvironment(board), 20);
  EXPECT_EQ(second.exitCode, 75) << second.errors;
  EXPECT_EQ(second.errors, InUseLine(board, first.pid));

  const fs::path thirdErrors = board.root.path / "third.txt";
  SpawnedRun third = SpawnFaprobe(board.bbs, {"(A)", "--wait-lock=30"}, "/dev/zero",
                                  BoardEnvironment(board), thirdErrors);
  int status = 0;
  EXPECT_FALSE(EndsWithin(third.pid, 0.5, status));
  // The answer, then no key at each key poll of the scan.
  const std::string keys = "B\r" + std::string(4096, '\0');
  ASSERT_EQ(write(answerFd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  const ProgramRun firstRun = DrainAndWait(first, firstOutput);
  close(answerFd);
  EXPECT_EQ(firstRun.exitCode, 0);
  EXPECT_TRUE(ReadFile(SecondDatabase(board)) == board.secondUpdated);
  const ProgramRun thirdRun = DrainAndWait(third, "");
  EXPECT_EQ(thirdRun.exitCode, 0) << ReadFile(thirdErrors);
  EXPECT_TRUE(ReadFile(MainDatabase(board)) == board.mainUpdated);
  // Both ended, and the lock went with them.
  const HeldLock after(board.bbs / "DBGROUP.CFG");
  EXPECT_GE(after.fd, 0);
}

// Where there is no DBGROUP.CFG to lock, the run says it is not found,
// exactly as without the lock; and a host that cannot lock the file
// (a share without locks) lets the run go on, with a line that says so.
TEST(BoardLockRunTest, NoFileToLockOrNoLockOnTheHostLeavesTheRunAsItWas) {
  struct Case {
    const char* name;
    bool groupsGone;  // DBGROUP.CFG is removed before the run
    std::vector<std::string> arguments;
    std::vector<std::string> faults;
    int exitCode;
    bool scanned;  // MAIN.DAT is written, else left as it was
    // How standard error begins; the board's DBGROUP.CFG stands for itself.
    std::function<std::string(const Board&)> errorsStart;
  };
  const Case cases[] = {
      {"no DBGROUP.CFG",
       true,
       {"--strict", "--wait-lock=5"},
       {},
       2,
       false,
       [](const Board&) { return std::string("faprobe: DBGROUP.CFG not found in "); }},
      {"no lock on the host",
       false,
       {},
       {"FAULT_SHIM_FLOCK_FAILS=1"},
       0,
       true,
       [](const Board& board) {
         return "faprobe: the board's lock on DBGROUP.CFG (" +
                (board.bbs / "DBGROUP.CFG").string() +
                ") was not taken: No locks available; this run went on without it, so another "
                "run could check the board at the same time\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, 4, 2);
    if (c.groupsGone) fs::remove(board.bbs / "DBGROUP.CFG");
    const ProgramRun run =
        RunFaprobe(board.bbs, c.arguments, "/dev/zero",
                   c.faults.empty() ? BoardEnvironment(board) : FaultEnvironment(board, c.faults));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    EXPECT_TRUE(run.errors.starts_with(c.errorsStart(board))) << run.errors;
    EXPECT_TRUE(ReadFile(MainDatabase(board)) ==
                (c.scanned ? board.mainUpdated : board.mainBefore));
  }
}

}  // namespace
}  // namespace faprobe::test
