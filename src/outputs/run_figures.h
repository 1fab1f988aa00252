// The run's figures area by area, kept as the scan goes for the change
// warning, the totals of the JSON Lines outputs and the metrics file. They
// live outside the run's state, so that a run that an error ends still
// gives what it did.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outputs/record_change.h"

namespace faprobe {

struct AreaFigures {
  char id = ' ';
  std::string title;  // the 32-byte field as stored
  int64_t found = 0;
  int64_t missing = 0;
  int64_t skipped = 0;
  int64_t foundBytes = 0;  // the host's sizes of the files found, whole
  int64_t newlyMissing = 0;
  int64_t back = 0;
  int64_t sizeDiffers = 0;
};

struct RunFigures {
  // The chosen areas, in the order the scan took them up.
  std::vector<AreaFigures> areas;

  // The changes of the whole run.
  int64_t newlyMissing = 0;
  int64_t back = 0;
  int64_t sizeDiffers = 0;

  void BeginArea(char id, std::string title) {
    areas.push_back({});
    areas.back().id = id;
    areas.back().title = std::move(title);
  }
  // A record of the area begun last, and what changed in it.
  void CountChange(RecordChange change) {
    AreaFigures& area = areas.back();
    switch (change) {
      case RecordChange::kNone:
        break;
      case RecordChange::kNewlyMissing:
        ++area.newlyMissing;
        ++newlyMissing;
        break;
      case RecordChange::kBack:
        ++area.back;
        ++back;
        break;
      case RecordChange::kSizeDiffers:
        ++area.sizeDiffers;
        ++sizeDiffers;
        break;
    }
  }
};

}  // namespace faprobe
