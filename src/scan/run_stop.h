// The steps of the run before the summary answer a RunStop: empty while the
// run goes on, or the ending that stops it there.
#pragma once

#include <optional>

#include "console/console.h"
#include "scan/run_ending.h"

namespace faprobe {

using RunStop = std::optional<RunEnding>;

// The ending for what stopped a key poll or a line input; empty for
// InputStop::kNone. A signal's number is the one pending.
RunStop StopFor(InputStop stop);

}  // namespace faprobe
