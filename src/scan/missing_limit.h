// --max-missing=PERCENT: a guard against the mass change that an area
// directory gone empty or missing makes (a mount point whose share did
// not mount): every record of the area would be marked missing, and the
// board would hide its files the next day.
//
// Before an area's first write, a pass of its lookups alone counts the
// records that the scan would newly mark missing: those whose missing flag
// as read is not 1 and whose file is not found now. An area in which more
// than PERCENT of the records would be so marked is then scanned without
// a write (area_scan.cc).
#pragma once

#include <cstdint>

#include "lookahead/lookahead.h"
#include "records/records.h"
#include "scan/run_state.h"
#include "scan/run_stop.h"

namespace faprobe {

struct MissingShare {
  int64_t newlyMissing = 0;  // records the scan would newly mark missing
  int64_t records = 0;       // the area's records, as many as its database held at the open
};

// More than `percent` of the records, exactly: newlyMissing / records >
// percent / 100, with no rounding. None of no records.
inline bool ExceedsPercent(const MissingShare& share, int percent) {
  return share.records > 0 && share.newlyMissing * 100 > share.records * percent;
}

// The share in whole percent, rounded up, so that a share over a limit
// never shows as the limit itself (50.2% shows as 51%).
inline int64_t PercentRoundedUp(const MissingShare& share) {
  if (share.records <= 0) return 0;
  return (share.newlyMissing * 100 + share.records - 1) / share.records;
}

// The pass of lookups alone over records 1 to `recordCount` of the open
// area database: nothing is shown, counted, reported or written. A
// terminating signal stops it at every record, and on a terminal ESC is
// polled as while areas are passed over (area_scan.h); redirected input is
// not read, so each of its bytes still answers one of the scan's own key
// polls. A record already marked missing is not looked up: it cannot be
// newly marked. A record that the database no longer holds whole ends the
// pass (the scan meets the same cut). The lookahead warms the lookups as
// it does the scan's.
RunStop CountNewlyMissing(RunState& state, const DatabaseRecord& area, int64_t recordCount,
                          Lookahead& lookahead, MissingShare& share);

}  // namespace faprobe
