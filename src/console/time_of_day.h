// The time of day as ClockSeconds gives it.
#pragma once

#include "host/clock.h"

namespace faprobe {

// (((h x 60 + m) x 60 + s) x 100 + c) / 100 as a 32-bit floating-point number.
float SecondsSinceMidnight(int hours, int minutes, int seconds, int hundredths);

// Seconds since midnight of the local time that `clock`'s wall time shows,
// with hundredths; ClockSeconds is this of the host's clock.
float TimeOfDaySeconds(const Clock& clock);

}  // namespace faprobe
