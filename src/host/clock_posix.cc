/*
 * Reads the POSIX clocks as a single count of nanoseconds and turns a moment into local calendar
 * fields. The three clock functions differ only in the clock they hand to Read.
 */
#include <time.h>

#include "host/clock.h"

namespace faprobe {

namespace {

int64_t Read(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  // Widened before the multiplication, so that a narrower time_t cannot overflow.
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int64_t WallClockNanoseconds() { return Read(CLOCK_REALTIME); }

int64_t MonotonicNanoseconds() { return Read(CLOCK_MONOTONIC); }

int64_t CoarseMonotonicNanoseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
  return Read(CLOCK_MONOTONIC_COARSE);
#else
  return Read(CLOCK_MONOTONIC);
#endif
}

void PauseUnlessStopped(int64_t nanoseconds) {
  // A signal ends the sleep early; it is not slept again.
  const timespec pause{static_cast<time_t>(nanoseconds / 1'000'000'000),
                       static_cast<long>(nanoseconds % 1'000'000'000)};
  nanosleep(&pause, nullptr);
}

bool LocalTimeOf(int64_t seconds, LocalTime& local) {
  const time_t moment = static_cast<time_t>(seconds);
  tm parts{};
  if (localtime_r(&moment, &parts) == nullptr) return false;
  // tm counts years from 1900 and months from 0: 101 and 8 become 2001 and 9.
  local = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,  parts.tm_hour,
           parts.tm_min,         parts.tm_sec,     parts.tm_gmtoff};
  return true;
}

}  // namespace faprobe
