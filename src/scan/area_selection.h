// The configuration check and the choice of the file areas to scan.
#pragma once

#include <string_view>

#include "cli/run_request.h"
#include "scan/area_choice.h"
#include "scan/run_stop.h"
#include "scan/scan_work.h"
#include "texts/notice_sink.h"

namespace faprobe {

// Writes the "Found: " line when `fileName` is present in the current
// directory; otherwise writes the "ERROR: " line and stops the run
// (kConfigMissing). Leaves lookupPath holding the name and its NUL.
RunStop CheckConfigFile(const RunRequest& asked, ScanWork& scan, std::string_view fileName);

// Settles `areas`, which it alone writes: the selected areas from
// DBGROUP.CFG, else the list in parentheses on the command line, else the
// operator's answer, and the SYSPATHS.CFG record for the scan. A missing
// configuration file, a break or a signal at the prompt stops the run;
// with --no-input, so does the need to ask.
RunStop SelectAreas(const RunRequest& asked, ScanWork& scan, NoticeSink& notices,
                    AreaChoice& areas);

}  // namespace faprobe
