// The host terminal through termios and a handful of VT sequences. The
// terminal's modes are saved when raw mode is entered, and
// given back by TerminalRestore on every way out of the program, signal
// handlers included: that path uses only tcsetattr() and write().
#include "console/terminal_io.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <source_location>

#include "base/error.h"
#include "console/key_decoder.h"
#include "console/redirected_output.h"
#include "console/signals.h"
#include "host/host_error.h"
#include "host/standard_streams.h"

namespace faprobe {

namespace {

// How long the rest of an escape sequence may take to arrive after its
// ESC. A key's sequence comes in one write; a lone ESC waits this long.
constexpr int kSequenceWaitMs = 30;

// Hides the cursor while the program draws.
constexpr char kHideCursor[] = "\x1b[?25l";
// Default colours, autowrap on, the cursor shown.
constexpr char kGiveBack[] = "\x1b[0m\x1b[?7h\x1b[?25h";

struct termios savedModes {};
bool modesSaved = false;
// What TerminalRestore has to give back; cleared before it does, so a
// second run (a signal during the first) does nothing.
volatile std::sig_atomic_t rawInputFd = -1;
volatile std::sig_atomic_t takenOutputFd = -1;

// Bytes read from the terminal and not yet made into a key.
std::string pendingBytes;

enum class Waited { kBytes, kNothing, kSignal };

Waited ReadReady(int fd);

// Waits up to `timeoutMs` (-1: without end) for input and reads what is
// there. Terminating signals are blocked outside the wait, so one that
// comes just before it still ends the wait.
Waited ReadWaiting(int fd, int timeoutMs) {
  if (timeoutMs == 0) {
    // A look that never waits: a signal cannot be missed by it, so the
    // signal mask stays as it is.
    if (PendingSignal() != 0) return Waited::kSignal;
    pollfd input{fd, POLLIN, 0};
    const int ready = poll(&input, 1, 0);
    if (ready < 0) {
      if (errno == EINTR) return PendingSignal() != 0 ? Waited::kSignal : Waited::kNothing;
      RaiseHostError(errno);
    }
    if (ready == 0) return Waited::kNothing;
    return ReadReady(fd);
  }
  sigset_t terminating;
  sigset_t previous;
  sigemptyset(&terminating);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&terminating, signalNumber);
  sigprocmask(SIG_BLOCK, &terminating, &previous);
  if (PendingSignal() != 0) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return Waited::kSignal;
  }
  pollfd input{fd, POLLIN, 0};
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  const int ready = ppoll(&input, 1, timeoutMs < 0 ? nullptr : &timeout, &previous);
  const int pollError = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (ready < 0) {
    if (pollError == EINTR) return PendingSignal() != 0 ? Waited::kSignal : Waited::kNothing;
    RaiseHostError(pollError);
  }
  if (ready == 0) return Waited::kNothing;
  return ReadReady(fd);
}

// Reads what the poll said is there.
Waited ReadReady(int fd) {
  char buffer[256];
  ssize_t count = 0;
  do {
    count = read(fd, buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR && PendingSignal() == 0);
  if (count > 0) {
    pendingBytes.append(buffer, static_cast<std::size_t>(count));
    return Waited::kBytes;
  }
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
    return PendingSignal() != 0 ? Waited::kSignal : Waited::kNothing;
  }
  if (count < 0 && errno != EIO) RaiseHostError(errno);
  // End of input or EIO: the terminal is gone. The run ends as on SIGHUP.
  NoteHangup();
  return Waited::kSignal;
}

}  // namespace

void TerminalEnterRawMode(int inputFd, int outputFd) {
  if (IsTerminal(inputFd)) {
    // The modes found are saved when raw mode is not on already, so a
    // second call never takes raw mode for the terminal's own.
    if (rawInputFd < 0) {
      modesSaved = false;
      if (tcgetattr(inputFd, &savedModes) != 0) RaiseHostError(errno);
      modesSaved = true;
    }
    struct termios raw = savedModes;
    // No line editing, echo or signal keys; no flow control or CR
    // translation on input. Output processing stays.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(inputFd, TCSANOW, &raw) != 0) RaiseHostError(errno);
    rawInputFd = inputFd;
  }
  if (IsTerminal(outputFd)) {
    takenOutputFd = outputFd;
    TerminalWriteAll(outputFd, kHideCursor);
  }
}

void TerminalRestore() {
  const int inputFd = rawInputFd;
  rawInputFd = -1;
  if (inputFd >= 0 && modesSaved) tcsetattr(inputFd, TCSANOW, &savedModes);
  const int outputFd = takenOutputFd;
  takenOutputFd = -1;
  // Its failure is not reported: the program is on its way out.
  if (outputFd >= 0) {
    (void)WriteAllBytes(outputFd, std::string_view(kGiveBack, sizeof kGiveBack - 1));
  }
}

void TerminalSize(int outputFd, int& rows, int& columns) {
  winsize size{};
  if (ioctl(outputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  } else {
    rows = 25;
    columns = 80;
  }
}

void TerminalWriteAll(int outputFd, std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  // Once a terminating signal is pending, output that the terminal does
  // not take is dropped (signals.h), so a terminal that is not read cannot
  // hold the end of the run back.
  while (left > 0) {
    if (OutputAbandoned(outputFd)) return;
    const ssize_t written = write(outputFd, next, left);
    if (written < 0) {
      const int err = errno;
      if (StopWritingAfterSignal(outputFd, false)) return;
      errno = err;
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd output{outputFd, POLLOUT, 0};
        poll(&output, 1, -1);
        continue;
      }
      // The run is ending by a signal (after a hangup nobody sees the
      // terminal): what is left to show is dropped, and the run ends as the
      // signal asks, not as a failure.
      if (PendingSignal() != 0) return;
      RunError error(ErrorNumberForHostError(errno),
                     ErrorAddressOf(std::source_location::current()), errno);
      if (outputFd == STDOUT_FILENO) error.hostPath = kStandardOutputName;
      throw error;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
    if (left > 0 && StopWritingAfterSignal(outputFd, true)) return;
  }
}

std::string TerminalReadKey(int inputFd, bool wait) {
  for (;;) {
    if (!pendingBytes.empty()) {
      DecodedKey decoded = DecodeKey(pendingBytes, false);
      if (decoded.length == 0) {
        // An ESC or a character that may go on: give the rest a moment.
        if (ReadWaiting(inputFd, kSequenceWaitMs) == Waited::kBytes) continue;
        decoded = DecodeKey(pendingBytes, true);
      }
      pendingBytes.erase(0, decoded.length);
      if (!decoded.key.empty()) return decoded.key;
      continue;
    }
    const Waited waited = ReadWaiting(inputFd, wait ? -1 : 0);
    if (waited == Waited::kBytes) continue;
    if (!wait || waited == Waited::kSignal || TakeResizeWake()) return {};
  }
}

void TerminalDrainKeys(int inputFd) {
  pendingBytes.clear();
  if (IsTerminal(inputFd)) tcflush(inputFd, TCIFLUSH);
  // What a pipe holds, or what came after the flush.
  for (int round = 0; round < 64 && ReadWaiting(inputFd, 0) == Waited::kBytes; ++round) {
  }
  pendingBytes.clear();
}

}  // namespace faprobe
