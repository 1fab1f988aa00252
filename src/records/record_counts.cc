/*
 * Integer arithmetic throughout keeps the counts exact, with no floating-point rounding at large
 * lengths.
 */
#include "records/record_counts.h"

#include "records/records.h"

namespace faprobe {

int64_t GroupRecordCount(int64_t lengthInBytes) {
  const int64_t whole = lengthInBytes / kGroupRecordLength;
  const int64_t rest = lengthInBytes % kGroupRecordLength;
  const int64_t half = kGroupRecordLength / 2;
  // On an exact half only an odd quotient moves up: 192 gives 1 and becomes 2, 320 stays 2.
  if (rest > half || (rest == half && whole % 2 != 0)) return whole + 1;
  return whole;
}

int64_t DatabaseRecordCount(int64_t lengthInBytes) { return lengthInBytes / kDatabaseRecordLength; }

int64_t FileRecordCount(int64_t lengthInBytes) { return lengthInBytes / kFileRecordLength; }

}  // namespace faprobe
