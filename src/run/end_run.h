// The end of the run: every way out goes through one of these two, which
// take the screen's last steps, write the lines on standard error that say
// how the run ended, and answer the exit code; main() returns what they
// answer. The run's record files are closed by then: they went with the
// run's state when the run returned or its error left it.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "cli/run_settings.h"
#include "scan/run_ending.h"

namespace faprobe {

// An ordinary end. A break at the prompt shows "*Break*"; a signal gives
// 128 + its number; every other end writes nothing more on the screen. A
// terminating signal that came after the run's last safe point decides the
// ending. Every ending but a clean completion writes its line on standard
// error, below the screen's last output when that is the same terminal.
int EndRun(const RunEnding& ending, const RunSettings& settings = {});

// A failure: the error report, exit code 255, and the line on standard
// error with what the failure concerned.
int EndRunOnError(const RunError& error, const RunSettings& settings = {});

// The exit code of an ending: 0 for every ending but a signal (128 + n);
// with `strict`, 1 for a completed run with files missing, audit findings,
// an area database cut short during the scan or a warning (`warned`: the
// run's sink took one), 2 for a missing configuration file and 3 for a run
// stopped early (ESC, the end of input at a key poll, the break at the
// prompt).
int ExitCodeFor(const RunEnding& ending, bool strict, bool warned);

// The ending's own lines on standard error, and a failure's: the run's
// sink gives the lines kept for the end before them.
std::vector<std::string> EndingNotices(const RunEnding& ending, const RunSettings& settings);
std::vector<std::string> ErrorNotices(const RunError& error, const RunSettings& settings);

}  // namespace faprobe
