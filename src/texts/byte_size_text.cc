/*
 * Turns a byte count into text: small counts go to Counted, larger ones are divided by 1024 until
 * the rounded figure is below 1024 or the units run out.
 */
#include "texts/byte_size_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

#include "texts/counted.h"

namespace faprobe {

std::string ByteSizeText(int64_t bytes) {
  // Negative counts take this branch too, so the division below sees only 1024 or more.
  if (bytes < 1024) return Counted(bytes, "byte", "bytes");
  constexpr std::string_view kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // 1023.96 KiB shows as 1.0 MiB, not as 1024.0 KiB.
  while (std::nearbyint(value * 10.0) >= 10240.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  // 1023.9 at most in its unit: a few characters.
  std::array<char, 32> text{};
  // to_chars writes no closing null, so the string is cut at the returned end.
  char* end = std::to_chars(text.data(), text.data() + text.size(),
                            std::nearbyint(value * 10.0) / 10.0, std::chars_format::fixed, 1)
                  .ptr;
  return std::string(text.data(), end) + ' ' + std::string(kUnits[unit]);
}

}  // namespace faprobe
