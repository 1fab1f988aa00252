// Terminating signals: an interrupt (Ctrl+C), a request to end and a
// hangup (SIGINT, SIGTERM and SIGHUP on a POSIX host; Ctrl+C and
// Ctrl+Break, and the closing of the console or the end of the session,
// from the console's control handler on Windows). The handler only notes
// the signal; the run ends at its next safe point, like ESC during the scan.
#pragma once

namespace faprobe {

// The numbers the run gives the terminating signals: their exit status is
// 128 plus the number, on every host.
extern const int kInterruptSignal;
extern const int kTerminateSignal;
extern const int kHangupSignal;

// Runs before a crash ends the process, from the crash's handler: it may
// only do what a signal handler may (give the terminal back).
void SetCrashCleanup(void (*cleanup)());

void InstallSignalHandlers();
// A write to a closed pipe, or past the file-size limit, fails with its
// error instead of killing the program: done first of all, before anything
// is written, and again by InstallSignalHandlers.
void IgnoreWriteFaultSignals();
// The signal number noted and not yet acted on, or 0.
int PendingSignal();
// Notes SIGHUP as its handler would: the terminal's input has ended (it
// hung up), so the run ends at its next safe point as on a hangup.
void NoteHangup();
// Output once a terminating signal is pending. The signal interrupts a
// write that blocks (a full pipe, a terminal that is not read), and from
// then on a wake-up timer interrupts any blocked call every 50 ms, so no
// write waits unseen. Output that still goes forward is written on; a
// handle whose writes have not gone forward for 50 ms, or that is still
// being written half a second after the signal, is given up and takes no
// more output: what was not written is dropped, not waited for.
//
// Whether `fd` takes no more output.
bool OutputAbandoned(int fd);
// After a write to `fd` that did not finish (interrupted, refused or
// partial; `progressed` when it wrote something): true when a terminating
// signal is pending and the handle is given up by the rules above.
bool StopWritingAfterSignal(int fd, bool progressed);
// Whether the terminal's size changed (SIGWINCH) since the last take; the
// take clears it. The screen is then drawn whole at the new size.
bool TakeTerminalResize();
// The same news for a wait for a key, told once per resize, so the wait
// returns and the caller can draw the screen again.
bool TakeResizeWake();
// Whether SIGUSR1 came since the last take (the take clears it): a request
// for one line of progress. The run goes on; a call it interrupts is
// restarted.
bool TakeProgressRequest();

}  // namespace faprobe
