// The line of progress that SIGUSR1 asks for, as dd gives one: the area
// being checked, the files done and the time since the start. The run
// goes on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scan/run_state.h"

namespace faprobe {

// "area A (Utilities)", as the progress line names the area being checked.
std::string ProgressAreaText(char areaId, std::string_view title);

// "faprobe: progress: ...", ended by a line feed. `area` is empty before
// the first chosen area.
std::string ProgressLine(std::string_view area, int64_t filesDone, int64_t elapsedSeconds);

// When SIGUSR1 came since the last look, writes the progress line (held,
// as every line of the run, on the terminal that shows the screen, where
// it replaces the progress line held before: one at most waits).
void WriteProgressIfAsked(RunState& state);

}  // namespace faprobe
