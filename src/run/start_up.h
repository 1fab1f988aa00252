// The start of the run: options, colour scheme, screen, start time, banner.
#pragma once

#include <string_view>

#include "scan/run_state.h"

namespace faprobe {

// Leaves the foreground at colorMain for the configuration check.
void StartUp(RunState& state, std::string_view commandText);

}  // namespace faprobe
