// A host modification time as the packed DOS date and time of a directory
// entry: local time, seconds halved, held to the years DOS can keep.
#pragma once

#include <cstdint>
#include <ctime>

namespace faprobe {

struct PackedDosStamp {
  uint16_t time;  // hours << 11 | minutes << 5 | seconds / 2
  uint16_t date;  // (year - 1980) << 9 | month << 5 | day
};

// Times before 1980-01-01 00:00:00 give date 33 (01-01-1980) and time 0;
// times after 2107-12-31 23:59:58 give that moment.
PackedDosStamp PackDosStamp(time_t seconds);

}  // namespace faprobe
