// What the steps of the scan see of the run: a few values, each with one
// owner. What the user asked is fixed before the run starts and which
// areas the area selection settled: the scan only reads them. What the
// scan is doing and what it found are the scan's to change, and every line
// for standard error goes through the run's one sink. The run (run.cc)
// owns the values; this only names them for the scan's steps.
#pragma once

#include "cli/run_request.h"
#include "scan/area_choice.h"
#include "scan/scan_findings.h"
#include "scan/scan_work.h"
#include "texts/notice_sink.h"

namespace faprobe {

struct RunState {
  const RunRequest& asked;
  const AreaChoice& areas;
  ScanWork& scan;
  ScanFindings& found;
  NoticeSink& notices;
};

}  // namespace faprobe
