// A moment as ISO 8601 local time with its offset from UTC, as in
// 2026-12-24T01:30:05+01:00. The TZ variable is honoured.
#pragma once

#include <ctime>
#include <string>

namespace faprobe {

std::string LocalIso8601(std::time_t moment);
// The same into `text`, whose storage is reused (empty when the moment has
// no local time).
void LocalIso8601Into(std::time_t moment, std::string& text);

}  // namespace faprobe
