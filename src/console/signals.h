// Terminating signals (SIGINT, SIGTERM, SIGHUP). The handler only notes the
// signal; the run ends at its next safe point, like ESC during the scan.
#pragma once

namespace faprobe {

void InstallSignalHandlers();
// The signal number noted and not yet acted on, or 0.
int PendingSignal();
// Notes SIGHUP as its handler would: the terminal's input has ended (it
// hung up), so the run ends at its next safe point as on a hangup.
void NoteHangup();
// Output once a terminating signal is pending. The signal interrupts a
// write that blocks (a full pipe, a terminal that is not read), and from
// then on a wake-up timer interrupts any blocked call every few tens of
// milliseconds, so no write waits past the signal for long. A write to a
// handle that does not finish at once after the signal is given up, and
// that handle takes no more output: what was not written is dropped.
//
// Whether `fd` takes no more output.
bool OutputAbandoned(int fd);
// After a write to `fd` that did not finish: when a terminating signal is
// pending, the handle takes no more output, and the answer is true.
bool AbandonOutputIfSignalled(int fd);
// Whether the terminal's size changed (SIGWINCH) since the last take; the
// take clears it. The screen is then drawn whole at the new size.
bool TakeTerminalResize();
// The same news for a wait for a key, told once per resize, so the wait
// returns and the caller can draw the screen again.
bool TakeResizeWake();

}  // namespace faprobe
