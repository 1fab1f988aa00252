/*
 * Run forks a child that becomes the launcher, which in turn starts the measured program and sends
 * one line of figures back through a pipe. ChildEnvironment and Pointers prepare what execve
 * needs, and StartChild wires up the descriptors between fork and exec. With file output the
 * parent simply waits; with a terminal it must keep reading the master side until the child's side
 * closes. Only then does it reap the launcher, read the report and fill in the Measure.
 */
#include "process_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace faprobe::bench {
namespace {

constexpr int kTerminalRows = 25;
constexpr int kTerminalColumns = 80;
constexpr int kRunTimeoutSeconds = 900;

}  // namespace

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The inherited entries that a run controls are dropped before the new ones are appended, so a
// value from the runner's shell cannot shadow or duplicate them. `settings` goes in last and is
// not checked against what is already there.
std::vector<std::string> ChildEnvironment(const std::string& root, Output output,
                                          const Settings& settings) {
  std::vector<std::string> environment;
  bool haveTerm = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    if (text.starts_with("FAPROBE_DRIVE_") || text.starts_with("TZ=") ||
        text.starts_with("FAPROBE_LOOKAHEAD=") || text.starts_with("LD_PRELOAD=") ||
        text.starts_with("COLD_STORAGE_")) {
      continue;
    }
    haveTerm = haveTerm || text.starts_with("TERM=");
    environment.emplace_back(text);
  }
  environment.push_back("FAPROBE_DRIVE_X=" + root);
  environment.emplace_back("TZ=UTC");
  if (output != Output::kFile && !haveTerm) environment.emplace_back("TERM=xterm");
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// The pointers lead into the strings themselves, so `texts` must outlive the result and stay
// unchanged while it is used. The closing null is the end mark execve requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Exit code 126 means the setup failed and 127 that execve did. The chdir comes first, so a
// relative `errorPath` or launcher path is resolved against `root`.
[[noreturn]] void StartChild(const std::string& root, std::vector<std::string>& arguments,
                             std::vector<std::string>& environment, bool stdinFromZero,
                             int stdoutFd, const std::string& errorPath) {
  if (chdir(root.c_str()) != 0) _exit(126);
  if (!errorPath.empty()) {
    int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (error < 0 || dup2(error, STDERR_FILENO) < 0) _exit(126);
    close(error);
  }
  if (stdinFromZero) {
    int zero = open("/dev/zero", O_RDONLY);
    if (zero < 0 || dup2(zero, STDIN_FILENO) < 0) _exit(126);
    close(zero);
  }
  if (stdoutFd >= 0) {
    // The copy made by dup2 does not inherit close-on-exec, so standard output survives the exec
    // although Run opened the file with O_CLOEXEC.
    if (dup2(stdoutFd, STDOUT_FILENO) < 0) _exit(126);
    close(stdoutFd);
  }
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

Measure Run(const std::string& launcher, const std::vector<std::string>& program,
            const std::string& root, const std::string& outputPath, Output output,
            const Settings& settings, const std::string& errorPath) {
  std::vector<std::string> environment = ChildEnvironment(root, output, settings);
  int report[2];
  if (pipe(report) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  // Only the read end closes on exec; the write end must stay open in the launcher, which gets its
  // number as an argument.
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> arguments{launcher, std::to_string(report[1])};
  arguments.insert(arguments.end(), program.begin(), program.end());

  Measure measure;
  double start = Now();
  pid_t pid = -1;
  int master = -1;
  if (output == Output::kFile) {
    int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("create " + outputPath + ": " + std::strerror(errno));
    pid = fork();
    if (pid == 0) StartChild(root, arguments, environment, true, fd, errorPath);
    close(fd);
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    close(report[1]);
  } else {
    winsize size{};
    size.ws_row = kTerminalRows;
    size.ws_col = kTerminalColumns;
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      StartChild(root, arguments, environment, output == Output::kTerminalOutput, -1, errorPath);
    }
    if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    // Without this close the parent would itself hold a write end, and the read of the report
    // would block instead of seeing end of file when the launcher wrote nothing.
    close(report[1]);
    // Drain the terminal as fast as it can be read, until the child's side
    // is closed.
    std::vector<char> buffer(1 << 16);
    for (;;) {
      pollfd ready{master, POLLIN, 0};
      int polled = poll(&ready, 1, 1000);
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) {
        // The limit is checked only after a full second without output.
        if (Now() - start > kRunTimeoutSeconds) {
          kill(pid, SIGKILL);
          break;
        }
        continue;
      }
      ssize_t got = read(master, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // EIO once the child's side is closed
      measure.outputBytes += static_cast<uint64_t>(got);
    }
  }
  int launcherStatus = 0;
  // The report is one short line that fits in the pipe's buffer, so the launcher can finish before
  // anyone reads it.
  if (waitpid(pid, &launcherStatus, 0) != pid) {
    throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
  }
  double wall = Now() - start;
  if (master >= 0) close(master);
  char text[128] = {};
  ssize_t got = read(report[0], text, sizeof text - 1);
  close(report[0]);
  // Fewer than four figures counts as no report. A launcher that exited 0 is then given 125 << 8,
  // the wait status that Describe shows as "exit 125".
  if (got <= 0 || std::sscanf(text, "%d %lf %lf %ld", &measure.status, &measure.seconds,
                              &measure.cpuSeconds, &measure.peakKb) != 4) {
    // The launcher itself failed: report its status and the runner's time.
    measure.status = launcherStatus == 0 ? (125 << 8) : launcherStatus;
    measure.seconds = wall;
  }
  if (output == Output::kFile) {
    struct stat info {};
    if (stat(outputPath.c_str(), &info) == 0)
      measure.outputBytes = static_cast<uint64_t>(info.st_size);
  }
  return measure;
}

std::string Describe(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace faprobe::bench
