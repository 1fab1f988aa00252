#include "texts/byte_size_text.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "texts/counted.h"

namespace faprobe {

std::string ByteSizeText(int64_t bytes) {
  if (bytes < 1024) return Counted(bytes, "byte", "bytes");
  constexpr std::string_view kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // 1023.96 KiB shows as 1.0 MiB, not as 1024.0 KiB.
  while (std::nearbyint(value * 10.0) >= 10240.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ", std::nearbyint(value * 10.0) / 10.0);
  return text + std::string(kUnits[unit]);
}

}  // namespace faprobe
