// The area scan: every file record of every chosen area looked up on disk,
// shown, updated and written back.
#pragma once

#include "run/run_state.h"
#include "run/run_stop.h"

namespace faprobe {

// Takes one key without waiting; ESC stops the run at once (no message, no
// colour change, no summary). Any other key is lost. A pending terminating
// signal stops the run here too, before the key is polled, and so does the
// end of redirected input.
RunStop CheckEscape();

// Walks DATABASE.CFG records 1 to count - 1 (a count of 0 or 1 visits
// none), then writes an empty line. DATABASE.CFG stays open as file
// number 1 to the end of the run. Stops where CheckEscape stops.
RunStop ScanAreas(RunState& state);

}  // namespace faprobe
