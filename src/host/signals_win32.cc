// Windows has no POSIX signals: the console's control handler, which the
// system runs on a thread of its own, notes Ctrl+C and Ctrl+Break as an
// interrupt and the closing of the console, the end of the session and a
// shutdown as a hangup. A crash gives the console back through the
// process's last exception filter.
#include "host/signals_win32.h"

#include "host/signal_notes.h"
#include "host/signals.h"

namespace faprobe {

const int kInterruptSignal = 2;  // the C library's SIGINT
const int kTerminateSignal = 15;
const int kHangupSignal = 1;

namespace {

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      signal_notes::NoteSignal(kInterruptSignal);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      signal_notes::NoteSignal(kHangupSignal);
      // The system ends the process once this returns: give the run a
      // moment to reach its next safe point and write what it holds.
      Sleep(2000);
      return TRUE;
    default:
      return FALSE;
  }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* /*exception*/) {
  if (void (*cleanup)() = signal_notes::crashCleanup.load()) cleanup();
  return EXCEPTION_CONTINUE_SEARCH;  // the process ends as the crash asks
}

}  // namespace

HANDLE StopNoticeEvent() {
  static const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void signal_notes::WakeBlockedCalls() { SetEvent(StopNoticeEvent()); }

void IgnoreWriteFaultSignals() {
  // Nothing to ignore: a write to a closed pipe or past a limit fails with
  // its error on Windows.
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  (void)StopNoticeEvent();
  SetConsoleCtrlHandler(OnControl, TRUE);
  SetUnhandledExceptionFilter(OnCrash);
}

}  // namespace faprobe
