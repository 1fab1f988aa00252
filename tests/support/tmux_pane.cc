/*
 * Drives tmux through shell commands, so that a test can run a program in a pane, type into it and
 * read it back. StartTmuxServer registers a server before launching it and StopTmuxServer takes it
 * out after killing it; what is still registered is killed by the exit or signal handler. The key,
 * format and capture helpers all go through Tmux, so a failing tmux shows only in the text they
 * get back.
 */
#include "support/tmux_pane.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace faprobe::test {

namespace {

constexpr std::string_view kSocketPrefix = "faprobe-test-";
// The server of tests/terminal_e2e_test.sh, named after the script's pid.
constexpr std::string_view kE2eSocketPrefix = "faprobe-e2e-";

std::string RunShell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::array<char, 4096> buffer{};
  for (std::size_t got; (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    output.append(buffer.data(), got);
  }
  pclose(pipe);
  return output;
}

// Where tmux keeps the sockets of this user.
std::string SocketDirectory() {
  const char* base = std::getenv("TMUX_TMPDIR");
  return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tmux-" +
         std::to_string(getuid());
}

// --- servers to stop on every way out --------------------------------------
// Kept in fixed storage so that a signal handler can walk it.

struct OwnedServer {
  bool used = false;
  char socket[96] = {};
  char path[sizeof(sockaddr_un::sun_path)] = {};
};

// A slot whose `used` is false is free, so at most 16 servers can be owned at once. The signal
// handler walks the same slots as Register and Unregister.
std::array<OwnedServer, 16> owned;
volatile sig_atomic_t stopping = 0;
constexpr std::array<int, 8> kEndSignals{SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                         SIGABRT, SIGSEGV, SIGBUS, SIGFPE};
std::array<struct sigaction, kEndSignals.size()> previousActions{};

// Kills the server and removes its socket file. Only calls that are safe
// in a signal handler.
void KillOwned(OwnedServer& server) noexcept {
  if (!server.used) return;
  const pid_t child = fork();
  if (child == 0) {
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      dup2(devNull, 1);
      dup2(devNull, 2);
    }
    execlp("tmux", "tmux", "-L", server.socket, "-f", "/dev/null", "kill-server",
           static_cast<char*>(nullptr));
    // _exit skips the atexit handlers; the child inherited KillAllOwned among them and would run
    // the cleanup itself when tmux cannot be started.
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  unlink(server.path);
  server.used = false;
}

void KillAllOwned() noexcept {
  if (stopping != 0) return;
  stopping = 1;
  for (OwnedServer& server : owned) KillOwned(server);
  stopping = 0;
}

void OnEndSignal(int signalNumber) {
  KillAllOwned();
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    if (kEndSignals[i] == signalNumber) sigaction(signalNumber, &previousActions[i], nullptr);
  }
  // The signal is blocked while its handler runs, so this one is delivered on return and meets the
  // action restored above. With the default action the process then ends by that very signal, and
  // its parent can tell.
  raise(signalNumber);
}

void InstallCleanupOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(KillAllOwned);
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], &action, &previousActions[i]);
  }
}

void Register(const std::string& socket, const std::string& path) {
  for (OwnedServer& server : owned) {
    if (server.used) continue;
    if (socket.size() >= sizeof server.socket || path.size() >= sizeof server.path) break;
    std::memcpy(server.socket, socket.c_str(), socket.size() + 1);
    std::memcpy(server.path, path.c_str(), path.size() + 1);
    // Set after both copies, so a slot counts as owned only once its two strings are complete.
    server.used = true;
    return;
  }
  throw std::runtime_error("too many tmux servers at once");
}

void Unregister(const std::string& socket) {
  for (OwnedServer& server : owned) {
    if (server.used && socket == server.socket) server.used = false;
  }
}

// A socket on which no server answers any more.
bool IsDeadSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Saved before close, which may change errno. Only a refused connection shows that nobody
  // listens; any other error leaves the file alone.
  const int err = errno;
  ::close(fd);
  return result != 0 && err == ECONNREFUSED;
}

// Socket files of our tests (and of the e2e script) whose process is gone and whose server no
// longer runs: a test process killed outright leaves them.
void RemoveStaleSockets(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    std::size_t prefix = 0;
    for (const std::string_view known : {kSocketPrefix, kE2eSocketPrefix}) {
      if (name.substr(0, known.size()) == known) prefix = known.size();
    }
    if (prefix == 0) continue;
    // strtol stops at the first character that is no digit: faprobe-test-123-2 gives 123. Names
    // without a positive number are left alone, as are this process's own sockets.
    const long pid = std::strtol(name.data() + prefix, nullptr, 10);
    if (pid <= 0 || pid == getpid()) continue;
    // Signal 0 only asks whether the process exists. EPERM means that it does, under another user,
    // so only ESRCH lets the sweep go on.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its test still runs
    const std::string path = directory + "/" + std::string(name);
    if (IsDeadSocket(path)) unlink(path.c_str());
  }
  closedir(dir);
}

}  // namespace

bool TmuxAvailable() { return system("command -v tmux >/dev/null 2>&1") == 0; }

// Nothing can be escaped inside single quotes, so a quote closes the text, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'. An empty text gives '', still one argument.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

void StartTmuxServer(TmuxServer& server, const std::string& session,
                     const std::string& shellCommand) {
  static int serial = 0;
  // A handle that already owns a server gives it up first, or its name would be overwritten and
  // that server would run until the process ends.
  StopTmuxServer(server);
  const std::string directory = SocketDirectory();
  RemoveStaleSockets(directory);
  InstallCleanupOnce();
  server.socket =
      std::string(kSocketPrefix) + std::to_string(getpid()) + "-" + std::to_string(++serial);
  server.owned = true;
  // Registered before it starts, so that no way out forgets it.
  Register(server.socket, directory + "/" + server.socket);
  // The shell turns \; into a plain ; argument, which separates tmux commands. The options come
  // before new-session so that the pane starts with them: a status line would take one of its 25
  // rows.
  Tmux(server,
       "start-server \\; set -g status off \\; set -g default-terminal tmux-256color"
       " \\; new-session -d -s " +
           ShellQuoted(session) + " -x 80 -y 25 " + ShellQuoted(shellCommand));
}

TmuxServer ForeignTmuxServer(std::string_view socket) {
  return TmuxServer{std::string(socket), false};
}

void StopTmuxServer(TmuxServer& server) {
  if (server.owned && !server.socket.empty()) {
    // Killed before it is unregistered, so a signal in between still finds the server in its slot.
    Tmux(server, "kill-server");
    Unregister(server.socket);
    unlink((SocketDirectory() + "/" + server.socket).c_str());
  }
  server = TmuxServer{};
}

// The arguments reach the shell as they are, so callers can pass several words but must put free
// text through ShellQuoted. With -f /dev/null the user's tmux configuration is not read.
std::string Tmux(const TmuxServer& server, const std::string& arguments) {
  return RunShell("tmux -L " + ShellQuoted(server.socket) + " -f /dev/null " + arguments + " 2>&1");
}

void SendKeys(const TmuxServer& server, const std::string& session,
              const std::vector<std::string>& keys) {
  std::string arguments = "send-keys -t " + ShellQuoted(session);
  for (const std::string& key : keys) arguments += " " + ShellQuoted(key);
  Tmux(server, arguments);
}

std::string PaneFormat(const TmuxServer& server, const std::string& session,
                       const std::string& format) {
  std::string value =
      Tmux(server, "display-message -p -t " + ShellQuoted(session) + " " + ShellQuoted(format));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

std::string CapturePaneText(const TmuxServer& server, const std::string& session) {
  return Tmux(server, "capture-pane -p -t " + ShellQuoted(session));
}

VtScreen CapturePaneScreen(const TmuxServer& server, const std::string& session) {
  // The size repeats the 80x25 that StartTmuxServer asks for; the two must change together.
  return VtScreenFromCapture(Tmux(server, "capture-pane -p -e -N -t " + ShellQuoted(session)), 25,
                             80);
}

// The clock is checked before each capture, so a timeout of 0 gives false without looking. A text
// that runs over the end of a row is not found, as the capture has a line end there.
bool WaitForPaneText(const TmuxServer& server, const std::string& session, std::string_view text,
                     int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (CapturePaneText(server, session).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace faprobe::test
