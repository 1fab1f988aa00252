#include "console/terminal_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/signals.h"
#include "terminal/standard_streams.h"

namespace faprobe {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    close(read);
    close(write);
  }
  StandardStream ReadEnd() const { return StreamOnDescriptor(read); }
  StandardStream WriteEnd() const { return StreamOnDescriptor(write); }
  void Send(std::string_view bytes) const {
    ASSERT_EQ(::write(write, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

// A pseudo-terminal: the program's side (`terminal`) and the side that
// plays the user's terminal (`master`).
struct Pty {
  int master = -1;
  int terminal = -1;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    close(terminal);
    close(master);
  }
  StandardStream Terminal() const { return StreamOnDescriptor(terminal); }
  // What the program wrote to the terminal so far.
  std::string Output() const {
    std::string bytes;
    char buffer[256];
    pollfd ready{master, POLLIN, 0};
    while (poll(&ready, 1, 50) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

TEST(TerminalReadKeyTest, KeysFromAnyInput) {
  Pipe input;
  EXPECT_EQ(TerminalReadKey(input.ReadEnd(), false), "");

  // Keys that came together are taken one at a time.
  input.Send("a\x1b[A\x1bOP\x03\x7f\r");
  for (std::string expected : {std::string("a"), std::string{'\0', 72}, std::string{'\0', 59},
                               std::string("\x03"), std::string("\b"), std::string("\r")}) {
    EXPECT_EQ(TerminalReadKey(input.ReadEnd(), false), expected);
  }
  EXPECT_EQ(TerminalReadKey(input.ReadEnd(), false), "");

  // A lone ESC comes back once the rest of a sequence has had time to
  // come, not at once as a prefix.
  input.Send("\x1b");
  const auto start = Clock::now();
  EXPECT_EQ(TerminalReadKey(input.ReadEnd(), false), "\x1b");
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));

  // A sequence that arrives in two pieces is still one key.
  std::thread rest;
  input.Send("\x1b[1;");
  rest = std::thread([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    input.Send("5C");
  });
  EXPECT_EQ(TerminalReadKey(input.ReadEnd(), true), (std::string{'\0', 116}));
  rest.join();

  // An unknown sequence leaves nothing of itself in the input.
  input.Send("\x1b[99;99zq");
  EXPECT_EQ(TerminalReadKey(input.ReadEnd(), false), "q");

  // Draining drops what waits, also half-read keys.
  input.Send("xyz\x1b[");
  EXPECT_EQ(TerminalReadKey(input.ReadEnd(), false), "x");
  TerminalDrainKeys(input.ReadEnd());
  EXPECT_EQ(TerminalReadKey(input.ReadEnd(), false), "");
}

// A terminating signal ends the wait for a key at once, and the handler
// only notes it. Runs in a child so the noted signal stays there.
TEST(TerminalReadKeyTest, SignalEndsTheWait) {
  Pipe input;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallSignalHandlers();
    const std::string key = TerminalReadKey(input.ReadEnd(), true);
    _exit(key.empty() && PendingSignal() == SIGTERM ? 0 : 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalModesTest, RawModeIsGivenBackOnceAndWholly) {
  Pty pty;
  ASSERT_GE(pty.terminal, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.terminal, &before), 0);

  TerminalEnterRawMode(pty.Terminal(), pty.Terminal());
  termios raw{};
  ASSERT_EQ(tcgetattr(pty.terminal, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_NE(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(pty.Output(), "\x1b[?25l");

  // Ctrl+C typed on the terminal is a key, not a signal.
  ASSERT_EQ(write(pty.master, "\x03", 1), 1);
  EXPECT_EQ(TerminalReadKey(pty.Terminal(), true), "\x03");

  TerminalRestore();
  termios after{};
  ASSERT_EQ(tcgetattr(pty.terminal, &after), 0);
  EXPECT_TRUE(SameModes(before, after));
  EXPECT_EQ(pty.Output(), "\x1b[0m\x1b[?7h\x1b[?25h");
  TerminalRestore();
  EXPECT_EQ(pty.Output(), "");

  int rows = 0;
  int columns = 0;
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 120;
  ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &size), 0);
  TerminalSize(pty.Terminal(), rows, columns);
  EXPECT_EQ(rows, 40);
  EXPECT_EQ(columns, 120);
  Pipe notTerminal;
  TerminalSize(notTerminal.WriteEnd(), rows, columns);
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(columns, 80);
}

// A crash still gives the terminal back before the process dies.
TEST(TerminalModesTest, CrashGivesTheTerminalBack) {
  Pty pty;
  ASSERT_GE(pty.terminal, 0);
  // Modes of the user's own, to be found again after the crash.
  termios before{};
  ASSERT_EQ(tcgetattr(pty.terminal, &before), 0);
  before.c_lflag &= ~static_cast<tcflag_t>(ECHOE);
  before.c_iflag |= IXANY;
  ASSERT_EQ(tcsetattr(pty.terminal, TCSANOW, &before), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallSignalHandlers();
    TerminalEnterRawMode(pty.Terminal(), pty.Terminal());
    std::abort();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.terminal, &after), 0);
  EXPECT_TRUE(SameModes(before, after));
  EXPECT_EQ(pty.Output(), "\x1b[?25l\x1b[0m\x1b[?7h\x1b[?25h");
}

}  // namespace
}  // namespace faprobe
