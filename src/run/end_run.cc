#include "run/end_run.h"

#include "console/program_end.h"
#include "console/signals.h"
#include "hostdata/record_file.h"

namespace faprobe {

void EndRun() {
  closeAll();
  // A terminating signal that came after the scan's last safe point still
  // decides the exit status.
  if (const int signalNumber = PendingSignal(); signalNumber != 0) EndBySignal(signalNumber);
  EndProgram();
}

}  // namespace faprobe
