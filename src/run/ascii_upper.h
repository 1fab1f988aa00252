// Letters a to z turned into capitals; every other byte stays.
#pragma once

#include <string>
#include <string_view>

namespace faprobe {

inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace faprobe
