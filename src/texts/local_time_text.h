// A moment as ISO 8601 local time with its offset from UTC, as in
// 2026-12-24T01:30:05+01:00. The TZ variable is honoured.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "host/clock.h"

namespace faprobe {

// The local time of one hour that the host's calendar showed whole: its
// first second at `start` reads `base` (minute and second 0), its last at
// start + 3599 the same date, hour and offset at 59:59, so every moment
// between is `base` and the seconds since `start`. A moment in that hour
// costs arithmetic only; a report keeps one of these for its rows. An hour
// is looked at only when a second moment falls in it, so times spread far
// apart cost no more than without it. Made for one time zone: a change of
// TZ needs a new one.
struct LocalHourCache {
  bool held = false;
  int64_t start = 0;
  LocalTime base{};
  bool seenOnce = false;  // a moment of the hour starting at `seen` was converted
  int64_t seen = 0;
};

std::string LocalIso8601(std::time_t moment);
// The same into `text`, whose storage is reused (empty when the moment has
// no local time).
void LocalIso8601Into(std::time_t moment, std::string& text);
// The same with the hour kept in `hour`.
void LocalIso8601Into(std::time_t moment, std::string& text, LocalHourCache& hour);

}  // namespace faprobe
