// Run control: the single pass of FAPROBE from the command line to the
// summary.
#pragma once

#include <string_view>

#include "cli/run_settings.h"
#include "scan/run_ending.h"

namespace faprobe {

// The whole run: options, banner, configuration check and area selection,
// area scan and summary. Answers how it ended; a failing operation raises
// its error (RunError) instead. Hand the ending to EndRun (end_run.h),
// with the same settings: its lines for standard error went to
// settings.notices, and EndRun writes what waits there. A run given no
// sink writes each line at once and keeps none for its end, the warnings
// of a completed run's end among them.
RunEnding RunFaprobe(std::string_view commandText, const RunSettings& settings = {});

}  // namespace faprobe
