/*
 * Builds the progress line and writes it on request. The scan's loops call the check often, so it
 * returns before reading the clock or the counters when nothing was asked.
 */
#include "scan/progress_line.h"

#include "host/signals.h"
#include "texts/counted.h"
#include "texts/notice_sink.h"
#include "texts/warning_text.h"

namespace faprobe {

std::string ProgressAreaText(char areaId, std::string_view title) {
  return AreaText({areaId, title});
}

std::string ProgressLine(std::string_view area, int64_t filesDone, int64_t elapsedSeconds) {
  std::string line = "faprobe: progress: ";
  line += area.empty() ? std::string("no area checked yet") : "checking " + std::string(area);
  line += ", " + Counted(filesDone, "file", "files") + " done, " + std::to_string(elapsedSeconds) +
          " s elapsed\n";
  return line;
}

void WriteProgressIfAsked(RunState& state) {
  if (!TakeProgressRequest()) return;
  // Integer division cuts to whole seconds: 7,999 ms shows as 7.
  const int64_t elapsedSeconds =
      (state.scan.clock.Monotonic() - state.scan.startedNs) / 1'000'000'000;
  // A counter past 2,147,483,647 is negative; read as unsigned before widening, -2,147,483,648
  // counts as 2,147,483,648.
  const int64_t done = static_cast<int64_t>(static_cast<uint32_t>(state.found.counters.found)) +
                       static_cast<uint32_t>(state.found.counters.missing);
  NoteProgress(state.notices, ProgressLine(state.scan.progressArea, done, elapsedSeconds));
}

}  // namespace faprobe
