#include "run/start_up.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

#include "base/version.h"
#include "cli/command_text_check.h"
#include "console/console.h"
#include "console/time_of_day.h"
#include "host/clock.h"
#include "texts/banner.h"
#include "texts/local_time_text.h"
#include "texts/notice_sink.h"
#include "texts/round_half_even.h"

namespace faprobe {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

// The local date and time now, as in 2026-12-31T03:30:00+01:00, and the
// version as --version gives it.
std::string LogFirstLine(const Clock& clock) {
  const auto now = static_cast<std::time_t>(clock.Wall() / kNanosecondsPerSecond);
  return LocalIso8601(now) + " faprobe " + std::string(kVersionText);
}

}  // namespace

int32_t StartUp(const RunRequest& asked, NoticeSink& notices) {
  ClearScreen();
  // A log says first when the run was, and by which version.
  if (asked.settings.log) WriteLogLine(LogFirstLine(*asked.settings.clock));
  SetColor(asked.colors.colorMain);
  const int32_t startTime =
      RoundHalfToEven(static_cast<double>(TimeOfDaySeconds(*asked.settings.clock)));
  for (const std::string& line : BannerLines()) WriteText(line, true);
  for (std::string& line : CommandTextWarnings(asked.commandText, asked.options)) {
    Warn(notices, std::move(line));
  }
  return startTime;
}

}  // namespace faprobe
