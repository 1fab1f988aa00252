// One run's values, each with one owner: what the user asked (fixed before
// the run starts), which areas (the area selection's), what the scan is
// doing (the scan's), what it found (the scan adds to it), and the sink that
// every line for standard error goes through.
#pragma once

#include <utility>

#include "cli/run_request.h"
#include "scan/area_choice.h"
#include "scan/scan_findings.h"
#include "scan/scan_work.h"
#include "texts/notice_sink.h"

namespace faprobe {

struct RunState {
  RunState(RunRequest request, NoticeSink& sink) : asked(std::move(request)), notices(sink) {}

  const RunRequest asked;
  AreaChoice areas;
  ScanWork scan;
  ScanFindings found;
  NoticeSink& notices;
};

}  // namespace faprobe
