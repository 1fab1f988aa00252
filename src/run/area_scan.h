// The area scan: every file record of every chosen area looked up on disk,
// shown, updated and written back.
#pragma once

#include "run/run_state.h"

namespace faprobe {

// Takes one key without waiting; ESC ends the run at once (no message, no
// colour change, no summary). Any other key is lost. A pending terminating
// signal ends the run here too, before the key is polled.
void CheckEscape();

// Walks DATABASE.CFG records 1 to count - 1 (a count of 0 or 1 visits
// none), then writes an empty line. DATABASE.CFG stays open as file
// number 1 to the end of the run.
void ScanAreas(RunState& state);

}  // namespace faprobe
