// The handlers only note the signal; the run acts on it at its next safe
// point. A crash signal gives the terminal back before the process dies,
// so a fault never leaves the terminal raw.
#include "console/signals.h"

#include <signal.h>
#include <time.h>

#include <array>
#include <csignal>
#include <cstdint>

#include "console/terminal_io.h"

namespace faprobe {

namespace {

volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t resizeWake = 0;
volatile std::sig_atomic_t progressRequested = 0;

constexpr std::array<int, 4> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
// The actions found for the crash signals, given back before the signal is
// raised again (so a sanitizer's own report still comes).
std::array<struct sigaction, kCrashSignals.size()> previousCrashActions{};

// A stack of its own, so a stack overflow still reaches the handler.
alignas(16) char crashStack[64 * 1024];

void NoteProgressRequest(int /*signalNumber*/) { progressRequested = 1; }

void NoteResize(int /*signalNumber*/) {
  resizePending = 1;
  resizeWake = 1;
}

// How often a blocked call is interrupted once a terminating signal is
// pending.
constexpr long kWakeIntervalNs = 50'000'000;

// The wake-up timer (SIGALRM), made at start and armed by the first
// terminating signal.
timer_t wakeTimer{};
volatile std::sig_atomic_t wakeTimerMade = 0;

// Handles, below 64, that take no more output.
volatile std::sig_atomic_t abandonedLow = 0;   // handles 0 to 31
volatile std::sig_atomic_t abandonedHigh = 0;  // handles 32 to 63

// How long output may still go forward after the signal before it is
// given up all the same.
constexpr int64_t kOutputGraceNs = 500'000'000;
// When the writers first saw the signal, and when output last went forward
// since; 0 before.
int64_t firstStallCheckNs = 0;
int64_t lastProgressNs = 0;

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void NoteWake(int /*signalNumber*/) {
  // Nothing to do: the signal only makes a blocked call return.
}

void NoteSignal(int signalNumber) {
  if (pendingSignal != 0) return;
  pendingSignal = signalNumber;
  if (wakeTimerMade != 0) {
    // timer_settime may be called from a handler.
    itimerspec wake{};
    wake.it_value.tv_nsec = kWakeIntervalNs;
    wake.it_interval.tv_nsec = kWakeIntervalNs;
    timer_settime(wakeTimer, 0, &wake, nullptr);
  }
}

void OnCrash(int signalNumber) {
  TerminalRestore();
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    if (kCrashSignals[i] == signalNumber) {
      sigaction(signalNumber, &previousCrashActions[i], nullptr);
    }
  }
  // The signal is blocked while its handler runs; raised again it comes
  // once the handler returns, or the faulting instruction repeats.
  (void)raise(signalNumber);
}

}  // namespace

void IgnoreWriteFaultSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // A write past the operator's file-size limit (ulimit -f) fails with
  // EFBIG, "Disk full", instead of killing the run in the middle of an area
  // or of the report.
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void InstallSignalHandlers() {
  static bool installed = false;  // twice would chain the crash handler to itself
  if (installed) return;
  installed = true;
  struct sigaction note {};
  note.sa_handler = NoteSignal;
  sigemptyset(&note.sa_mask);
  note.sa_flags = 0;  // no SA_RESTART: a waiting read or poll returns EINTR
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &note, nullptr);

  // A resize restarts what it interrupts, except the wait for a key, which
  // returns so the screen is drawn again at once.
  struct sigaction resize {};
  resize.sa_handler = NoteResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, nullptr);

  // A request for progress restarts what it interrupts: the run goes on.
  struct sigaction progress {};
  progress.sa_handler = NoteProgressRequest;
  sigemptyset(&progress.sa_mask);
  progress.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &progress, nullptr);

  // The wake-up: no SA_RESTART, so the call it interrupts returns EINTR.
  struct sigaction wake {};
  wake.sa_handler = NoteWake;
  sigemptyset(&wake.sa_mask);
  wake.sa_flags = 0;
  sigaction(SIGALRM, &wake, nullptr);
  sigevent wakeEvent{};
  wakeEvent.sigev_notify = SIGEV_SIGNAL;
  wakeEvent.sigev_signo = SIGALRM;
  if (timer_create(CLOCK_MONOTONIC, &wakeEvent, &wakeTimer) == 0) wakeTimerMade = 1;

  IgnoreWriteFaultSignals();

  stack_t alternate{};
  alternate.ss_sp = crashStack;
  alternate.ss_size = sizeof crashStack;
  sigaltstack(&alternate, nullptr);
  struct sigaction crash {};
  crash.sa_handler = OnCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_ONSTACK;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &crash, &previousCrashActions[i]);
  }
}

int PendingSignal() { return pendingSignal; }

bool OutputAbandoned(int fd) {
  if (fd < 0 || fd >= 64) return false;
  const auto bits = static_cast<unsigned>(fd < 32 ? abandonedLow : abandonedHigh);
  return ((bits >> (fd % 32)) & 1U) != 0;
}

bool StopWritingAfterSignal(int fd, bool progressed) {
  if (pendingSignal == 0) return false;
  const int64_t now = MonotonicNs();
  if (firstStallCheckNs == 0) {
    firstStallCheckNs = now;
    lastProgressNs = now;
  }
  if (progressed) lastProgressNs = now;
  const bool stalled = !progressed && now - lastProgressNs >= kWakeIntervalNs;
  if (!stalled && now - firstStallCheckNs < kOutputGraceNs) return false;
  if (fd >= 0 && fd < 64) {
    const unsigned bit = 1U << (fd % 32);
    if (fd < 32) {
      abandonedLow = static_cast<std::sig_atomic_t>(static_cast<unsigned>(abandonedLow) | bit);
    } else {
      abandonedHigh = static_cast<std::sig_atomic_t>(static_cast<unsigned>(abandonedHigh) | bit);
    }
  }
  return true;
}

void NoteHangup() { NoteSignal(SIGHUP); }

bool TakeTerminalResize() {
  if (resizePending == 0) return false;
  resizePending = 0;
  return true;
}

bool TakeProgressRequest() {
  if (progressRequested == 0) return false;
  progressRequested = 0;
  return true;
}

bool TakeResizeWake() {
  if (resizeWake == 0) return false;
  resizeWake = 0;
  return true;
}

}  // namespace faprobe
