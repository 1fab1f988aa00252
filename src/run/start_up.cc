#include "run/start_up.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

#include "base/version.h"
#include "cli/command_text_check.h"
#include "console/console.h"
#include "host/clock.h"
#include "scan/stderr_line.h"
#include "texts/banner.h"
#include "texts/local_time_text.h"
#include "texts/round_half_even.h"

namespace faprobe {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

// The local date and time now, as in 2026-12-31T03:30:00+01:00, and the
// version as --version gives it.
std::string LogFirstLine() {
  const auto now = static_cast<std::time_t>(WallClockNanoseconds() / kNanosecondsPerSecond);
  return LocalIso8601(now) + " faprobe " + std::string(kVersionText);
}

}  // namespace

void StartUp(RunState& state, std::string_view commandText) {
  state.commandText = std::string(commandText);
  state.options = ReadRunOptions(state.commandText);
  // NO_COLOR asks for no colours: the run is drawn as with /M.
  if (state.settings.noColor) state.options.monochrome = true;
  state.colors = ColorSchemeFor(state.options);
  ClearScreen();
  // A log says first when the run was, and by which version.
  if (state.settings.log) WriteLogLine(LogFirstLine());
  SetColor(state.colors.colorMain);
  state.startTime = RoundHalfToEven(static_cast<double>(ClockSeconds()));
  for (const std::string& line : BannerLines()) WriteText(line, true);
  for (std::string& line : CommandTextWarnings(state.commandText, state.options)) {
    Warn(state, std::move(line));
  }
}

}  // namespace faprobe
