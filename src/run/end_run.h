// The end of the run: every way out goes through one of these two, which
// take the screen's last steps and answer the exit code; main() returns
// what they answer. The run's record files are closed by then: they went
// with the run's state when the run returned or its error left it.
#pragma once

#include "base/error.h"
#include "run/run_ending.h"

namespace faprobe {

// An ordinary end. A break at the prompt shows "*Break*" and exit code 0;
// a signal gives 128 + its number; every other end writes nothing more and
// gives 0, unless a terminating signal came after the run's last safe
// point: that signal then decides the exit code. The end of redirected
// input at a key poll gives 0 whatever is pending.
int EndRun(const RunEnding& ending);

// A failure: the error report and exit code 255.
int EndRunOnError(const RunError& error);

}  // namespace faprobe
