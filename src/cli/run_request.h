// What the user asked of a run: the long options and the environment, and
// the command text with its DOS options and the colours they give. It is
// made once, before the run starts, and no step of the run changes it.
#pragma once

#include <string>
#include <string_view>

#include "cli/run_options.h"
#include "cli/run_settings.h"

namespace faprobe {

struct RunRequest {
  RunSettings settings;
  std::string commandText;
  RunOptions options;
  ColorScheme colors;
};

// The options read from `commandText`; NO_COLOR (settings.noColor) asks
// for no colours, so the run is drawn as with /M.
RunRequest RequestFor(std::string_view commandText, const RunSettings& settings);

}  // namespace faprobe
