/*
 * Draws the closing screen of a run on a cleared console: title box, elapsed time, four counters,
 * closing lines. It changes no counter; the figures come from the caller, and the start time must
 * be whole seconds since midnight, as the end time is.
 */
#include "run/run_summary.h"

#include <string_view>

#include "console/console.h"
#include "console/time_of_day.h"
#include "texts/elapsed_time.h"
#include "texts/round_half_even.h"
#include "texts/title_box.h"

namespace faprobe {

namespace {

// A label of 19 characters in its colour, then the figure in colour 7.
void WriteTotal(std::string_view label, int color, std::string_view format, int32_t figure) {
  SetColor(color, 0);
  // The label leaves its line open, so the figure follows on the same row and ends it.
  WriteText(label, false);
  SetColor(kColorPlain, 0);
  WriteFormatted(format, figure, true);
}

}  // namespace

void ShowSummary(const RunRequest& asked, const RunCounters& counters, int32_t startTime) {
  const ColorScheme& colors = asked.colors;
  // The clock is read before anything is drawn, so the drawing doesn't count as elapsed time.
  const int32_t endTime =
      RoundHalfToEven(static_cast<double>(TimeOfDaySeconds(*asked.settings.clock)));
  const int32_t elapsed = ElapsedSeconds(startTime, endTime);

  ClearScreen();
  SetColor(colors.colorMain, 0);
  for (const std::string& line : TitleBoxLines()) WriteText(line, true);
  WriteText("", true);
  WriteText("", true);

  // The figure is right-aligned in five columns: 42 comes out as three blanks and 42.
  WriteTotal("      Elapsed Time ", colors.colorMain, "##### seconds", elapsed);
  WriteTotal("      Directories  ", colors.colorLabel, "#####", counters.directories);
  WriteTotal("      Processed    ", colors.colorNotice, "##### files.", counters.processed);
  WriteTotal("      Found        ", colors.colorFound, "##### files.", counters.found);
  WriteTotal("      Missing      ", colors.colorAlert, "##### files.", counters.missing);
  WriteText("", true);

  SetColor(colors.colorMain);
  WriteText("      FAPROBE ran to completion", true);
  // A run that only looked says so where its totals are read.
  if (asked.settings.readOnly) WriteText("      Read-only: no board file was written", true);
  SetColor(kColorPlain, 0);
}

}  // namespace faprobe
