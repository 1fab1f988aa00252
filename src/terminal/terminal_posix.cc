// The terminal through termios. The modes are saved when raw mode (or the
// output-only mode) is entered and given back by RestoreModes on every way out of the program,
// signal handlers included: that path uses only tcsetattr().
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/host_error.h"
#include "host/retried_posix.h"
#include "host/signals.h"
#include "terminal/standard_streams.h"
#include "terminal/stream_descriptor.h"
#include "terminal/terminal.h"

namespace faprobe {

const bool kUnsetTermIsDumb = true;

namespace {

struct termios savedModes {};
bool modesSaved = false;
// The terminal whose modes RestoreModes has to give back; cleared before
// it does, so a second run (a signal during the first) does nothing.
volatile std::sig_atomic_t takenFd = -1;

// Saves the modes of the terminal on `fd` when none are taken already, so
// a second call never takes changed modes for the terminal's own. 0, or
// the error.
int SaveModes(int fd) {
  if (takenFd >= 0) return 0;
  modesSaved = false;
  if (tcgetattr(fd, &savedModes) != 0) return errno;
  modesSaved = true;
  return 0;
}

InputWait ReadReady(int fd, std::string& bytes) {
  char buffer[256];
  const ssize_t count =
      Retried([&] { return read(fd, buffer, sizeof buffer); }, [] { return PendingSignal() == 0; });
  if (count > 0) {
    bytes.append(buffer, static_cast<std::size_t>(count));
    return InputWait::kBytes;
  }
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
    return PendingSignal() != 0 ? InputWait::kSignal : InputWait::kNothing;
  }
  if (count < 0 && errno != EIO) RaiseHostError(errno);
  // End of input or EIO: the terminal is gone. The run ends as on SIGHUP.
  NoteHangup();
  return InputWait::kSignal;
}

InputWait Look(int fd, std::string& bytes) {
  // A look that never waits: a signal cannot be missed by it, so the
  // signal mask stays as it is.
  if (PendingSignal() != 0) return InputWait::kSignal;
  pollfd input{fd, POLLIN, 0};
  const int ready = poll(&input, 1, 0);
  if (ready < 0) {
    if (errno == EINTR) return PendingSignal() != 0 ? InputWait::kSignal : InputWait::kNothing;
    RaiseHostError(errno);
  }
  if (ready == 0) return InputWait::kNothing;
  return ReadReady(fd, bytes);
}

}  // namespace

int EnterRawMode(StandardStream input, StandardStream /*output*/) {
  if (!IsTerminal(input)) return 0;
  const int inputFd = DescriptorOf(input);
  if (const int err = SaveModes(inputFd); err != 0) return err;
  struct termios raw = savedModes;
  // No line editing, echo or signal keys; no flow control or CR
  // translation on input. Output processing stays.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(inputFd, TCSANOW, &raw) != 0) return errno;
  takenFd = inputFd;
  return 0;
}

int EnterOutputOnlyMode(StandardStream output) {
  if (!IsTerminal(output)) return 0;
  const int outputFd = DescriptorOf(output);
  if (const int err = SaveModes(outputFd); err != 0) return err;
  struct termios quiet = savedModes;
  // Only the echo goes: ICANON, ISIG and IEXTEN stay, and with them the
  // terminal's interrupt, quit and suspend keys.
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  if (tcsetattr(outputFd, TCSANOW, &quiet) != 0) return errno;
  takenFd = outputFd;
  return 0;
}

void RestoreModes() {
  const int fd = takenFd;
  takenFd = -1;
  if (fd >= 0 && modesSaved) tcsetattr(fd, TCSANOW, &savedModes);
}

bool TerminalSizeOf(StandardStream stream, int& rows, int& columns) {
  winsize size{};
  if (ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

InputWait WaitForInput(StandardStream stream, int timeoutMs, std::string& bytes) {
  const int fd = DescriptorOf(stream);
  if (timeoutMs == 0) return Look(fd, bytes);
  // Terminating signals are blocked outside the wait, so one that comes
  // just before it still ends the wait. The mask is this thread's: the
  // workers of the lookahead, which block every signal, run beside it.
  sigset_t terminating;
  sigset_t previous;
  sigemptyset(&terminating);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&terminating, signalNumber);
  pthread_sigmask(SIG_BLOCK, &terminating, &previous);
  if (PendingSignal() != 0) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return InputWait::kSignal;
  }
  pollfd input{fd, POLLIN, 0};
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  const int ready = ppoll(&input, 1, timeoutMs < 0 ? nullptr : &timeout, &previous);
  const int pollError = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (ready < 0) {
    if (pollError == EINTR) {
      return PendingSignal() != 0 ? InputWait::kSignal : InputWait::kNothing;
    }
    RaiseHostError(pollError);
  }
  if (ready == 0) return InputWait::kNothing;
  return ReadReady(fd, bytes);
}

void DropTerminalInput(StandardStream stream) {
  if (IsTerminal(stream)) tcflush(DescriptorOf(stream), TCIFLUSH);
}

bool WaitForOutputRoom(StandardStream stream, int err) {
  if (err != EAGAIN) return false;
  pollfd output{DescriptorOf(stream), POLLOUT, 0};
  poll(&output, 1, -1);
  return true;
}

}  // namespace faprobe
