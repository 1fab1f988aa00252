#include "run/standard_error_outlet.h"

#include <string>

#include "console/console.h"
#include "console/redirected_output.h"
#include "terminal/standard_streams.h"

namespace faprobe {

namespace {

void WriteNow(const std::string& line) {
  ConsoleFlush();
  (void)WriteAllBytes(kStandardError, line);  // what cannot be written is not said
}

// On the terminal that shows the screen a line would land in the middle
// of the screen.
bool OnTheScreensTerminal() { return !ConsoleOutputRedirected() && IsTerminal(kStandardError); }

}  // namespace

NoticeOutlet StandardErrorOutlet() { return NoticeOutlet{OnTheScreensTerminal, WriteNow}; }

NoticeOutlet StandardErrorOutletHoldingNothing() { return NoticeOutlet{nullptr, WriteNow}; }

}  // namespace faprobe
