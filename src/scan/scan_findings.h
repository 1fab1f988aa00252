// What the scan found, for the summary and the end of the run. The scan
// adds to it; the run hands it to its ending when it returns.
#pragma once

#include <array>
#include <cstdint>

#include "scan/run_counters.h"

namespace faprobe {

struct ScanFindings {
  RunCounters counters;
  int64_t areasWithMissing = 0;  // areas with at least one file missing
  bool areaCutShort = false;     // an area database was cut short during the scan
  // A record of an area that --max-missing refused was shown, so not every
  // file done has its record written.
  bool shownNotWritten = false;
  // The areaId of every DATABASE.CFG record read, the last one included.
  std::array<bool, 256> areaIdsSeen{};
};

}  // namespace faprobe
