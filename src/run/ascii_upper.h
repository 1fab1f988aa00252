// Letters a to z turned into capitals; every other byte stays.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "dos/dos_name_rules.h"

namespace faprobe {

inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return AsciiUpper(c); });
  return upper;
}

}  // namespace faprobe
