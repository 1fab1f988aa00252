// The summary screen of a run that went through the whole scan.
#pragma once

#include <cstdint>

#include "cli/run_request.h"
#include "scan/run_counters.h"

namespace faprobe {

// Elapsed seconds since `startTime` (whole seconds since midnight), the
// title box, the five totals and the closing line.
void ShowSummary(const RunRequest& asked, const RunCounters& counters, int32_t startTime);

}  // namespace faprobe
