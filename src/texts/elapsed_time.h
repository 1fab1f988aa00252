// Seconds of a run measured on the clock of the day.
#pragma once

#include <cstdint>

namespace faprobe {

inline constexpr int32_t kSecondsPerDay = 86400;

// endTime - startTime, plus a day when the run has passed midnight.
constexpr int32_t ElapsedSeconds(int32_t startTime, int32_t endTime) {
  const int32_t elapsed = endTime - startTime;
  return endTime < startTime ? elapsed + kSecondsPerDay : elapsed;
}

}  // namespace faprobe
