// Run control: the single pass of FAPROBE from the command line to the
// summary.
#pragma once

#include <string_view>

#include "cli/run_settings.h"
#include "scan/run_ending.h"

namespace faprobe {

// The whole run: options, banner, configuration check and area selection,
// area scan and summary. Answers how it ended; a failing operation raises
// its error (RunError) instead. Hand the ending to EndRun (end_run.h).
RunEnding RunFaprobe(std::string_view commandText, const RunSettings& settings = {});

}  // namespace faprobe
