#include "run/end_run.h"

#include "console/program_end.h"
#include "console/signals.h"

namespace faprobe {

namespace {

constexpr int kSignalExitBase = 128;

}  // namespace

int EndRun(const RunEnding& ending) {
  switch (ending.kind) {
    case RunEndKind::kBreak:
      return FinishBreak();
    case RunEndKind::kSignal:
      return FinishProgram(kSignalExitBase + ending.signalNumber);
    case RunEndKind::kInputEnded:
      return FinishProgram(0);
    case RunEndKind::kCompleted:
    case RunEndKind::kEscape:
    case RunEndKind::kConfigMissing:
      break;
  }
  if (const int signalNumber = PendingSignal(); signalNumber != 0) {
    return FinishProgram(kSignalExitBase + signalNumber);
  }
  return FinishProgram(0);
}

int EndRunOnError(const RunError& error) { return FinishAbort(error); }

}  // namespace faprobe
