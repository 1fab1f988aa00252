#include "run/run.h"

#include "cli/run_request.h"
#include "host/host.h"
#include "outputs/run_figures.h"
#include "run/run_summary.h"
#include "run/standard_error_outlet.h"
#include "run/start_up.h"
#include "scan/area_scan.h"
#include "scan/area_selection.h"
#include "scan/run_state.h"
#include "scan/run_stop.h"
#include "scan/scan_warnings.h"
#include "texts/notice_sink.h"

namespace faprobe {

namespace {

RunEnding RunSteps(const RunRequest& asked, ScanWork& scan, ScanFindings& found,
                   NoticeSink& notices) {
  const int32_t startTime = StartUp(asked, notices);
  AreaChoice areas;
  if (RunStop stop = SelectAreas(asked, scan, notices, areas)) return *stop;
  RunState state{asked, areas, scan, found, notices};
  if (RunStop stop = ScanAreas(state)) return *stop;
  ShowSummary(asked, found.counters, startTime);
  AddCompletionWarnings(state);
  return EndingOf(RunEndKind::kCompleted);
}

}  // namespace

RunEnding RunFaprobe(std::string_view commandText, const RunSettings& settings) {
  RunSettings given = settings;
  RunFigures ownFigures;
  if (given.figures == nullptr) given.figures = &ownFigures;
  NoticeSink ownNotices;
  ownNotices.outlet = StandardErrorOutletHoldingNothing();
  NoticeSink& notices = given.notices != nullptr ? *given.notices : ownNotices;
  // The run's values: what the user asked, fixed from here on; what the
  // scan is doing, its files closed when the run returns or its error
  // leaves it; what the scan found.
  const RunRequest asked = RequestFor(commandText, given);
  ScanWork scan(given.host != nullptr ? *given.host : RealHost(), *given.clock);
  ScanFindings found;
  RunEnding ending = RunSteps(asked, scan, found, notices);
  ending.counters = found.counters;
  ending.areaCutShort = found.areaCutShort;
  ending.shownNotWritten = found.shownNotWritten;
  if (settings.audit != nullptr) ending.auditFindings = settings.audit->Findings();
  return ending;
}

}  // namespace faprobe
