#include "dos/dos_file_time.h"

#include <algorithm>

namespace faprobe {

namespace {

constexpr PackedDosStamp kEarliest{0, (0 << 9) | (1 << 5) | 1};
constexpr PackedDosStamp kLatest{(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};

}  // namespace

PackedDosStamp PackDosStamp(time_t seconds) {
  tm local{};
  if (localtime_r(&seconds, &local) == nullptr) {
    return seconds < 0 ? kEarliest : kLatest;  // beyond what the host calendar holds
  }
  const int year = local.tm_year + 1900;
  if (year < 1980) {
    return kEarliest;
  }
  if (year > 2107) {
    return kLatest;
  }
  const int halfSeconds = std::min(local.tm_sec, 59) / 2;  // a leap second counts as 59
  return {static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | halfSeconds),
          static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday)};
}

}  // namespace faprobe
