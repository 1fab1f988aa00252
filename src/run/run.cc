#include "run/run.h"

#include <utility>

#include "run/area_scan.h"
#include "run/area_selection.h"
#include "run/run_figures.h"
#include "run/run_state.h"
#include "run/run_stop.h"
#include "run/run_summary.h"
#include "run/scan_warnings.h"
#include "run/start_up.h"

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
