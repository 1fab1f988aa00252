// The time of day as ClockSeconds gives it.
#pragma once

namespace faprobe {

// (((h x 60 + m) x 60 + s) x 100 + c) / 100 as a 32-bit floating-point number.
float SecondsSinceMidnight(int hours, int minutes, int seconds, int hundredths);

}  // namespace faprobe
