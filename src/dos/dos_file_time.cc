/*
 * Turns a host time into the two packed DOS words by way of local calendar fields, and holds years
 * outside 1980 to 2107 to the nearest end.
 */
#include "dos/dos_file_time.h"

#include <algorithm>

#include "host/clock.h"

namespace faprobe {

namespace {

constexpr PackedDosStamp kEarliest{0, (0 << 9) | (1 << 5) | 1};
constexpr PackedDosStamp kLatest{(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};

}  // namespace

PackedDosStamp PackDosStamp(time_t seconds) {
  LocalTime local{};
  if (!LocalTimeOf(seconds, local)) {
    return seconds < 0 ? kEarliest : kLatest;  // beyond what the host calendar holds
  }
  const int year = local.year;
  if (year < 1980) {
    return kEarliest;
  }
  if (year > 2107) {
    return kLatest;
  }
  const int halfSeconds = std::min(local.second, 59) / 2;  // a leap second counts as 59
  // 1994-03-15 14:07:32 gives time 28672 + 224 + 16 = 28912 and date 7168 + 96 + 15 = 7279.
  return {static_cast<uint16_t>((local.hour << 11) | (local.minute << 5) | halfSeconds),
          static_cast<uint16_t>(((year - 1980) << 9) | (local.month << 5) | local.day)};
}

}  // namespace faprobe
