// The configuration check and the choice of the file areas to scan.
#pragma once

#include <string_view>

#include "scan/run_state.h"
#include "scan/run_stop.h"

namespace faprobe {

// Writes the "Found: " line when `fileName` is present in the current
// directory; otherwise writes the "ERROR: " line and stops the run
// (kConfigMissing). Leaves lookupPath holding the name and its NUL.
RunStop CheckConfigFile(RunState& state, std::string_view fileName);

// Settles selectedAreas from DBGROUP.CFG, else the list in parentheses on
// the command line, else the operator's answer, and holds the SYSPATHS.CFG
// record for the scan. A missing configuration file, a break or a signal
// at the prompt stops the run; with --no-input, so does the need to ask.
RunStop SelectAreas(RunState& state);

}  // namespace faprobe
