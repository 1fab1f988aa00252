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

}  // namespace faprobe
