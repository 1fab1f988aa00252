#include "run/run.h"

#include "run/area_scan.h"
#include "run/area_selection.h"
#include "run/run_state.h"
#include "run/run_summary.h"
#include "run/start_up.h"

namespace faprobe {

void RunFaprobe(std::string_view commandText) {
  RunState state;
  StartUp(state, commandText);
  SelectAreas(state);
  ScanAreas(state);
  ShowSummary(state);
}

}  // namespace faprobe
