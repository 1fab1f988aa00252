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
// Whether the terminal's size changed (SIGWINCH) since the last take; the
// take clears it. The screen is then drawn whole at the new size.
bool TakeTerminalResize();
// The same news for a wait for a key, told once per resize, so the wait
// returns and the caller can draw the screen again.
bool TakeResizeWake();

}  // namespace faprobe
