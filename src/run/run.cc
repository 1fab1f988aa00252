#include "run/run.h"

#include "cli/run_request.h"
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

RunEnding RunSteps(RunState& state) {
  const int32_t startTime = StartUp(state.asked, state.notices);
  if (RunStop stop = SelectAreas(state)) return *stop;
  if (RunStop stop = ScanAreas(state)) return *stop;
  ShowSummary(state.asked, state.found.counters, startTime);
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
  RunState state(RequestFor(commandText, given), notices);
  RunEnding ending = RunSteps(state);
  ending.counters = state.found.counters;
  ending.areaCutShort = state.found.areaCutShort;
  ending.shownNotWritten = state.found.shownNotWritten;
  if (settings.audit != nullptr) ending.auditFindings = settings.audit->Findings();
  return ending;
}

}  // namespace faprobe
