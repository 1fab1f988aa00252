// The six lines of the start banner.
#pragma once

#include <array>
#include <string>

namespace faprobe {

// Line 1 names the program and its version (from the CMake project), line 2
// is our own notice: 7 blanks, then years and rights holder, 38 characters
// in all; line 4 names the board version the records are laid out for.
std::array<std::string, 6> BannerLines();

}  // namespace faprobe
