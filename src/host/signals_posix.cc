// The handlers only note the signal; the run acts on it at its next safe
// point. A crash signal gives the terminal back before the process dies,
// so a fault never leaves the terminal raw.
#include <signal.h>
#include <time.h>

#include <array>
#include <csignal>

#include "host/signal_notes.h"
#include "host/signals.h"

namespace faprobe {

const int kInterruptSignal = SIGINT;
const int kTerminateSignal = SIGTERM;
const int kHangupSignal = SIGHUP;

namespace {

constexpr std::array<int, 4> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
// The actions found for the crash signals, given back before the signal is
// raised again (so a sanitizer's own report still comes).
std::array<struct sigaction, kCrashSignals.size()> previousCrashActions{};

// A stack of its own, so a stack overflow still reaches the handler.
alignas(16) char crashStack[64 * 1024];

void NoteProgressRequest(int /*signalNumber*/) { signal_notes::progressRequested = 1; }

void NoteResize(int /*signalNumber*/) {
  signal_notes::resizePending = 1;
  signal_notes::resizeWake = 1;
}

// The wake-up timer (SIGALRM), made at start and armed by the first
// terminating signal.
timer_t wakeTimer{};
volatile std::sig_atomic_t wakeTimerMade = 0;

void NoteWake(int /*signalNumber*/) {
  // Nothing to do: the signal only makes a blocked call return.
}

void NoteTerminating(int signalNumber) { signal_notes::NoteSignal(signalNumber); }

void OnCrash(int signalNumber) {
  if (void (*cleanup)() = signal_notes::crashCleanup.load()) cleanup();
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    if (kCrashSignals[i] == signalNumber) {
      sigaction(signalNumber, &previousCrashActions[i], nullptr);
    }
  }
  // The signal is blocked while its handler runs; raised again it comes
  // once the handler returns, or the faulting instruction repeats.
  (void)raise(signalNumber);
}

void Handle(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void signal_notes::WakeBlockedCalls() {
  if (wakeTimerMade != 0) {
    // timer_settime may be called from a handler.
    itimerspec wake{};
    wake.it_value.tv_nsec = kWakeIntervalNs;
    wake.it_interval.tv_nsec = kWakeIntervalNs;
    timer_settime(wakeTimer, 0, &wake, nullptr);
  }
}

void IgnoreWriteFaultSignals() {
  Handle(SIGPIPE, SIG_IGN, 0);
  // A write past the operator's file-size limit (ulimit -f) fails with
  // EFBIG, "Disk full", instead of killing the run in the middle of an area
  // or of the report.
  Handle(SIGXFSZ, SIG_IGN, 0);
}

void InstallSignalHandlers() {
  static bool installed = false;  // twice would chain the crash handler to itself
  if (installed) return;
  installed = true;
  // No SA_RESTART: a waiting read or poll returns EINTR.
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) Handle(signalNumber, NoteTerminating, 0);
  // A resize restarts what it interrupts, except the wait for a key, which
  // returns so the screen is drawn again at once.
  Handle(SIGWINCH, NoteResize, SA_RESTART);
  // A request for progress restarts what it interrupts: the run goes on.
  Handle(SIGUSR1, NoteProgressRequest, SA_RESTART);
  // The wake-up: no SA_RESTART, so the call it interrupts returns EINTR.
  Handle(SIGALRM, NoteWake, 0);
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

}  // namespace faprobe
