// The configuration check and the choice of the file areas to scan.
#pragma once

#include <string_view>

#include "run/run_state.h"

namespace faprobe {

// Returns only when `fileName` is present in the current directory, after
// its "Found: " line; otherwise writes the "ERROR: " line and ends the run.
// Leaves lookupPath holding the name and its NUL.
void CheckConfigFile(RunState& state, std::string_view fileName);

// Settles selectedAreas from DBGROUP.CFG, else the list in parentheses on
// the command line, else the operator's answer, and holds the SYSPATHS.CFG
// record for the scan.
void SelectAreas(RunState& state);

}  // namespace faprobe
