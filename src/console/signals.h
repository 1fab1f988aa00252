// Terminating signals (SIGINT, SIGTERM, SIGHUP). The handler only notes the
// signal; the run ends at its next safe point, like ESC during the scan.
#pragma once

namespace faprobe {

void InstallSignalHandlers();
// The signal number noted and not yet acted on, or 0.
int PendingSignal();

}  // namespace faprobe
