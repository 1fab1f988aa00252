/*
 * Runs the program in a session of its own on a new pseudo-terminal and steers it from one loop in
 * the parent. Each pass reads output, sends the signal or types the key when its text has shown
 * up, and asks whether the program has ended, until it has or the time is up. The parent keeps the
 * slave side open all along, to suspend output through it and to compare the modes after the end.
 * Whether a write blocks is read from /proc, so this needs Linux.
 */
#include "support/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/file_bytes.h"
#include "support/sanitizer_settings.h"

#ifndef FAPROBE_BINARY
#error "FAPROBE_BINARY names the program under test"
#endif

namespace faprobe::test {

namespace {

// Compared member by member, as padding inside the structure may differ; the separate speed
// members are not looked at.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The pointers lead into `texts`, which must stay alive and unchanged while they are used. The
// null at the end is what execve needs to find the end of the list.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads until there is nothing more for now, the other side is gone or an error comes. `master`
// must be non-blocking, or the last read would wait.
void ReadAvailable(int master, std::string& output) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return;
    output.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

// The file begins with the number of the system call the process waits in. When it holds a word
// instead, or cannot be read, no number is extracted and the answer is false.
bool BlockedInWrite(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return static_cast<bool>(in >> number) && number == SYS_write;
}

bool WaitUntilBlockedInWrite(int pid, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // In a write now and still in one a little later: blocked, not passing.
  while (std::chrono::steady_clock::now() < deadline) {
    if (BlockedInWrite(pid)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (BlockedInWrite(pid)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

PtyRun RunOnPty(const std::filesystem::path& cwd, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment, const PtyScript& script,
                int timeoutSeconds) {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  termios before{};
  // Taken before the fork, so that the program cannot have changed the modes yet.
  tcgetattr(slave, &before);

  std::vector<std::string> argv{FAPROBE_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = WithSanitizerSettings(environment);
  // TERM is xterm unless the environment gives one; an entry "TERM" with
  // no "=" leaves it unset.
  const bool termGiven = std::any_of(envp.begin(), envp.end(), [](const std::string& entry) {
    return entry == "TERM" || entry.starts_with("TERM=");
  });
  // Must follow the search above, where a bare "TERM" counts as given; removed earlier, it would
  // bring in the default.
  std::erase(envp, std::string("TERM"));
  if (!termGiven) envp.emplace_back("TERM=xterm");
  // Made before the fork, which leaves the child only system calls to do before execve. `argv` and
  // `envp` must not change from here on.
  std::vector<char*> argvPointers = CStrings(argv);
  std::vector<char*> envPointers = CStrings(envp);
  const std::string cwdText = cwd.string();
  // Standard error goes to a file of its own, read back once the run ends.
  char errorName[] = "/tmp/faprobe-pty-err-XXXXXX";
  const int errorFd = mkstemp(errorName);
  if (errorFd < 0) throw std::runtime_error("mkstemp");

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // Must come first: only a session leader can take the terminal as its controlling one.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    const int input = script.inputPath.empty() ? slave : open(script.inputPath.c_str(), O_RDONLY);
    // A child that cannot start the program shows up as exit code 127. _exit skips the exit
    // handlers and stream buffers copied from the parent.
    if (input < 0 || chdir(cwdText.c_str()) != 0) _exit(127);
    dup2(input, 0);
    dup2(slave, 1);
    dup2(script.errorsOnTerminal ? slave : errorFd, 2);
    close(master);
    execve(argvPointers[0], argvPointers.data(), envPointers.data());
    _exit(127);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  PtyRun run;
  // No text to wait for means no signal is to be sent; for the key below it means typing from the
  // first pass on.
  bool signalled = script.signalAfter.empty();
  bool typed = script.keyAfter.empty();
  auto lastKey = std::chrono::steady_clock::time_point{};
  int status = 0;
  bool exited = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool reading = true;
  auto signalledAt = std::chrono::steady_clock::time_point{};
  while (!exited) {
    // A storm of signals: one per pass, and a pass at least every millisecond.
    const bool storming = run.signalsSent > 0 && run.signalsSent < script.signalCount;
    pollfd ready{master, POLLIN, 0};
    if (reading) {
      // The timeout also bounds how late the end of a silent program is noticed.
      poll(&ready, 1, storming ? 1 : 20);
      ReadAvailable(master, run.output);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Searches all the output so far, so a text split over two reads is still found.
    if (!signalled && run.output.find(script.signalAfter) != std::string::npos) {
      if (script.blockOutput) {
        // Output suspended as by a terminal's stop key: the program's next
        // write to it waits until output resumes.
        reading = false;
        tcflow(slave, TCOOFF);
        // The signal goes out even if no blocked write was seen in time; the result tells the two
        // cases apart.
        run.blockedInWrite = WaitUntilBlockedInWrite(pid, 20);
      }
      // Set after the wait for the block and before the kill, so the time measured holds only the
      // program's reaction. Repeated signals do not set it again.
      signalledAt = std::chrono::steady_clock::now();
      kill(pid, script.signalNumber);
      signalled = true;
      run.signalsSent = 1;
    } else if (storming) {
      kill(pid, script.signalNumber);
      ++run.signalsSent;
    }
    // Keys typed before the program waits for one are dropped (the
    // keyboard buffer is emptied first), so the key is typed again and
    // again until the program ends.
    if (!typed && run.output.find(script.keyAfter) != std::string::npos) typed = true;
    const auto now = std::chrono::steady_clock::now();
    // lastKey starts at the clock's zero, so the first key goes out without delay.
    if (typed && !script.key.empty() && now - lastKey > std::chrono::milliseconds(100)) {
      if (write(master, script.key.data(), script.key.size()) < 0) break;
      lastKey = now;
    }
    // Gives 0 while the program runs. Once it gives the pid, the process is reaped and the loop
    // ends before another signal could go to that number.
    exited = waitpid(pid, &status, WNOHANG) == pid;
    if (!exited && std::chrono::steady_clock::now() > deadline) {
      // A run stopped here ends with termSignal SIGKILL and exitCode -1.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      exited = true;
    }
  }
  if (!reading) tcflow(slave, TCOON);
  if (signalled && script.signalNumber != 0) {
    run.signalToExitMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - signalledAt)
            .count();
  }
  // Picks up what the program wrote between the last read and its end.
  ReadAvailable(master, run.output);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.termSignal = WTERMSIG(status);

  termios after{};
  tcgetattr(slave, &after);
  run.modesGivenBack = SameModes(before, after);
  const std::size_t shown = run.output.rfind("\x1b[?25h");
  const std::size_t hidden = run.output.rfind("\x1b[?25l");
  // The later of the two sequences counts. Output with neither gives false, as does a hide after
  // the last show.
  run.cursorShown = shown != std::string::npos && (hidden == std::string::npos || hidden < shown);
  close(master);
  close(slave);
  // Read by name, so before the unlink. With errorsOnTerminal the program's errors are in `output`
  // instead.
  run.errors = ReadFile(errorName);
  close(errorFd);
  unlink(errorName);
  return run;
}

}  // namespace faprobe::test
