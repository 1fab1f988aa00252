// Rounding of a clock reading to whole seconds: to the nearest whole
// number, a value exactly halfway going to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>

namespace faprobe {

inline int32_t RoundHalfToEven(double value) {
  // std::nearbyint rounds in the default mode: to nearest, ties to even.
  return static_cast<int32_t>(std::nearbyint(value));
}

}  // namespace faprobe
