// The summary screen of a run that went through the whole scan.
#pragma once

#include "scan/run_state.h"

namespace faprobe {

// Elapsed seconds, the title box, the five totals and the closing line.
void ShowSummary(const RunState& state);

}  // namespace faprobe
