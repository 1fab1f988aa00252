/*
 * Turns the reason an input call stopped into the run's ending, or into an empty RunStop that lets
 * the run go on.
 */
#include "scan/run_stop.h"

#include "host/signals.h"

namespace faprobe {

RunStop StopFor(InputStop stop) {
  switch (stop) {
    case InputStop::kNone:
      return std::nullopt;
    case InputStop::kInputEnded:
      return EndingOf(RunEndKind::kInputEnded);
    case InputStop::kSignal:
      return SignalEnding(PendingSignal());
    case InputStop::kBreak:
      return EndingOf(RunEndKind::kBreak);
  }
  // Reached only by a value that is none of the enumerators above.
  return std::nullopt;
}

}  // namespace faprobe
