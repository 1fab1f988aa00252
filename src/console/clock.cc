/*
 * Turns the system's local time of day into seconds since midnight, cut to hundredths.
 */
#include "console/clock.h"

#include <ctime>

#include "console/console.h"

namespace faprobe {

float SecondsSinceMidnight(int hours, int minutes, int seconds, int hundredths) {
  // Integer hundredths keep the sum exact: 0:01:00.50 gives 6050, then 60.5.
  const long total = ((hours * 60L + minutes) * 60L + seconds) * 100L + hundredths;
  return static_cast<float>(static_cast<double>(total) / 100.0);
}

float ClockSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // The division truncates, so hundredths stay within 0 to 99.
  return SecondsSinceMidnight(local.tm_hour, local.tm_min, local.tm_sec,
                              static_cast<int>(now.tv_nsec / 10'000'000));
}

}  // namespace faprobe
