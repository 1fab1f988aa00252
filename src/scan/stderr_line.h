// Lines for standard error that come up while the run goes on: warnings,
// the cut-short note and the progress line. On the terminal that shows
// the screen such a line would land in the middle of the screen, out of
// the renderer's sight, so there it is held for the end of the run and
// comes first below the screen's last output; elsewhere it is written at
// once, after what standard output was given before it.
#pragma once

#include <string>

#include "scan/run_state.h"

namespace faprobe {

// Writes `line` (one line, ended by a line feed) or holds it.
void NoteDuringRun(RunState& state, std::string line);

// The progress line that SIGUSR1 asks for: written or held as
// NoteDuringRun does, but held it replaces a progress line held before.
void NoteProgressDuringRun(RunState& state, std::string line);

// A warning: written or held as NoteDuringRun does; the run has warned,
// which --strict makes exit code 1 when the run completes.
void Warn(RunState& state, std::string line);

}  // namespace faprobe
