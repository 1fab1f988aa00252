// The terminal hangs up (its window is closed) while the program waits at
// the area prompt: the run ends as on SIGHUP, with status 128 + 1, and
// neither hangs nor reports a failure to write to the gone terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/board_builder.h"
#include "support/sanitizer_settings.h"

namespace faprobe::test {
namespace {

TEST(TerminalHangupTest, ClosedTerminalEndsTheRunAsSighup) {
  Board board;
  MakeBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", "");
  WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  const std::string cwd = board.bbs.string();
  std::vector<std::string> environment = WithSanitizerSettings(BoardEnvironment(board));
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string binary = FAPROBE_BINARY;
  char* argv[] = {binary.data(), nullptr};

  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  // The child leads a session whose controlling terminal is the pty.
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(120);
    execve(argv[0], argv, envp.data());
    _exit(121);
  }
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (shown.find("FGHIJKLMN") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    char buffer[4096];
    if (poll(&ready, 1, 100) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ASSERT_NE(shown.find("FGHIJKLMN"), std::string::npos) << shown;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into the key wait
  close(master);

  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 200 && ended == 0; ++i) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the program hung after the hangup";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

}  // namespace
}  // namespace faprobe::test
