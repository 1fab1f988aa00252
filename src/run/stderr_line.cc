#include "run/stderr_line.h"

#include <utility>
#include <vector>

#include "console/console.h"
#include "console/redirected_output.h"
#include "host/standard_streams.h"

namespace faprobe {

void NoteDuringRun(RunState& state, std::string line) {
  std::vector<std::string>* held = state.settings.heldNotices;
  if (held != nullptr && !ConsoleOutputRedirected() && IsTerminal(kStandardError)) {
    held->push_back(std::move(line));
  } else {
    // Standard output first, so that where both go to one file or one
    // terminal the line comes after the text written before it.
    ConsoleFlush();
    (void)WriteAllBytes(kStandardError, line);
  }
}

void Warn(RunState& state, std::string line) {
  state.warned = true;
  NoteDuringRun(state, std::move(line));
}

}  // namespace faprobe
