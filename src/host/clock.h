// The host's clocks and its local time, and the clock that the parts which
// decide by the time are given: the host's own, or in a test one whose time
// the test sets.
#pragma once

#include <cstdint>

namespace faprobe {

// The wall clock: nanoseconds since 1970-01-01 00:00:00 UTC.
int64_t WallClockNanoseconds();

// A clock that only goes forward, for waits and rechecks: nanoseconds
// since some moment of the host's choosing. The coarse one is cheaper to
// read and may lag by a few milliseconds.
int64_t MonotonicNanoseconds();
int64_t CoarseMonotonicNanoseconds();

// The times a part of the program reads, passed in to it. Safe to read
// from several threads at once.
class Clock {
 public:
  virtual ~Clock() = default;
  // As WallClockNanoseconds.
  virtual int64_t Wall() const = 0;
  // As MonotonicNanoseconds: never less than a reading before it.
  virtual int64_t Monotonic() const = 0;
};

// The host's own clocks.
const Clock& HostClock();

// Waits `nanoseconds`, or less when a terminating signal comes meanwhile.
void PauseUnlessStopped(int64_t nanoseconds);

// A moment in the host's local time (the TZ variable is honoured).
struct LocalTime {
  int year;               // e.g. 1994
  int month;              // 1 to 12
  int day;                // 1 to 31
  int hour;               // 0 to 23
  int minute;             // 0 to 59
  int second;             // 0 to 60 (a leap second)
  long utcOffsetSeconds;  // east of UTC positive
};

// `seconds` since 1970 UTC in local time; false when the host's calendar
// cannot hold that moment.
bool LocalTimeOf(int64_t seconds, LocalTime& local);

}  // namespace faprobe
