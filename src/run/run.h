// Run control: the single pass of FAPROBE from the command line to the
// summary.
#pragma once

#include <string>
#include <string_view>

#include "run/run_ending.h"
#include "run/run_settings.h"

namespace faprobe {

// commandText: the arguments joined with one blank between each two, blanks
// at the start dropped, a-z upper-cased, ended at the first CR or NUL.
std::string CommandTextFromArguments(int argc, const char* const* argv);

// The whole run: options, banner, configuration check and area selection,
// area scan and summary. Answers how it ended; a failing operation raises
// its error (RunError) instead. Hand the ending to EndRun (end_run.h).
RunEnding RunFaprobe(std::string_view commandText, const RunSettings& settings = {});

}  // namespace faprobe
