/*
 * Turns lengths in bytes into record counts; only the group count is rounded to nearest.
 */
#include "hostdata/record_counts.h"

#include "hostdata/records.h"

namespace faprobe {

// A remainder of exactly half goes to the even count: 2.5 records give 2, 3.5 give 4.
int32_t GroupRecordCount(int32_t lengthInBytes) {
  const int32_t whole = lengthInBytes / kGroupRecordLength;
  const int32_t rest = lengthInBytes % kGroupRecordLength;
  const int32_t half = kGroupRecordLength / 2;
  if (rest > half || (rest == half && whole % 2 != 0)) return whole + 1;
  return whole;
}

// A partial last record is not counted.
int32_t DatabaseRecordCount(int32_t lengthInBytes) { return lengthInBytes / kDatabaseRecordLength; }

int32_t FileRecordCount(int32_t lengthInBytes) { return lengthInBytes / kFileRecordLength; }

}  // namespace faprobe
