/*
 * Fills the run state and draws the first screen. Each step needs the one before: options come
 * from the stored command text, colours from the options, and the banner is written in those
 * colours. Warnings about the command text follow the banner.
 */
#include "run/start_up.h"

#include <utility>

#include "console/console.h"
#include "run/banner.h"
#include "run/command_text_check.h"
#include "run/round_half_even.h"
#include "run/stderr_line.h"

namespace faprobe {

void StartUp(RunState& state, std::string_view commandText) {
  state.commandText = std::string(commandText);
  state.options = ReadRunOptions(state.commandText);
  // NO_COLOR asks for no colours: the run is drawn as with /M.
  if (state.settings.noColor) state.options.monochrome = true;
  state.colors = ColorSchemeFor(state.options);
  ClearScreen();
  SetColor(state.colors.colorMain);
  state.startTime = RoundHalfToEven(static_cast<double>(ClockSeconds()));
  for (const std::string& line : BannerLines()) WriteText(line, true);
  for (std::string& line : CommandTextWarnings(state.commandText, state.options)) {
    Warn(state, std::move(line));
  }
}

}  // namespace faprobe
