#include "run/run.h"

#include <utility>

#include "outputs/run_figures.h"
#include "run/run_summary.h"
#include "run/start_up.h"
#include "scan/area_scan.h"
#include "scan/area_selection.h"
#include "scan/run_state.h"
#include "scan/run_stop.h"
#include "scan/scan_warnings.h"

namespace faprobe {

namespace {

RunEnding RunSteps(RunState& state, std::string_view commandText) {
  StartUp(state, commandText);
  if (RunStop stop = SelectAreas(state)) return *stop;
  if (RunStop stop = ScanAreas(state)) return *stop;
  ShowSummary(state);
  AddCompletionWarnings(state);
  return EndingOf(RunEndKind::kCompleted);
}

}  // namespace

RunEnding RunFaprobe(std::string_view commandText, const RunSettings& settings) {
  RunState state(settings.host != nullptr ? *settings.host : RealHost());
  state.settings = settings;
  RunFigures ownFigures;
  if (state.settings.figures == nullptr) state.settings.figures = &ownFigures;
  RunEnding ending = RunSteps(state, commandText);
  ending.counters = state.counters;
  ending.warnings = std::move(state.warnings);
  ending.warned = state.warned;
  ending.areaCutShort = state.areaCutShort;
  ending.shownNotWritten = state.shownNotWritten;
  if (settings.audit != nullptr) ending.auditFindings = settings.audit->Findings();
  return ending;
}

}  // namespace faprobe
