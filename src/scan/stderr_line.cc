#include "scan/stderr_line.h"

#include <string>
#include <utility>

#include "console/console.h"
#include "console/redirected_output.h"
#include "terminal/standard_streams.h"
#include "texts/held_notices.h"

namespace faprobe {

namespace {

// The held lines, when the line is to be held: on the terminal that shows
// the screen it would land in the middle of the screen. Null: it is
// written at once.
HeldNotices* HeldFor(const RunState& state) {
  HeldNotices* held = state.settings.heldNotices;
  return held != nullptr && !ConsoleOutputRedirected() && IsTerminal(kStandardError) ? held
                                                                                     : nullptr;
}

void WriteNow(const std::string& line) {
  // Standard output first, so that where both go to one file or one
  // terminal the line comes after the text written before it.
  ConsoleFlush();
  (void)WriteAllBytes(kStandardError, line);
}

}  // namespace

void NoteDuringRun(RunState& state, std::string line) {
  if (HeldNotices* held = HeldFor(state)) {
    HoldNotice(*held, std::move(line));
  } else {
    WriteNow(line);
  }
}

void NoteProgressDuringRun(RunState& state, std::string line) {
  if (HeldNotices* held = HeldFor(state)) {
    HoldProgressLine(*held, std::move(line));
  } else {
    WriteNow(line);
  }
}

void Warn(RunState& state, std::string line) {
  state.warned = true;
  NoteDuringRun(state, std::move(line));
}

}  // namespace faprobe
