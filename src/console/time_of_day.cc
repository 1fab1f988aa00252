/*
 * Turns a clock's wall time into local seconds since midnight, taking the hundredths straight from
 * the nanoseconds left over.
 */
#include "console/time_of_day.h"

#include "console/console.h"

namespace faprobe {

float SecondsSinceMidnight(int hours, int minutes, int seconds, int hundredths) {
  // Summed in whole hundredths, so 0:01:00.50 is exactly 6050 before the division gives 60.5.
  const long total = ((hours * 60L + minutes) * 60L + seconds) * 100L + hundredths;
  return static_cast<float>(static_cast<double>(total) / 100.0);
}

float TimeOfDaySeconds(const Clock& clock) {
  const int64_t now = clock.Wall();
  LocalTime local{};
  LocalTimeOf(now / 1'000'000'000, local);
  return SecondsSinceMidnight(local.hour, local.minute, local.second,
                              static_cast<int>(now % 1'000'000'000 / 10'000'000));
}

float ClockSeconds() { return TimeOfDaySeconds(HostClock()); }

}  // namespace faprobe
