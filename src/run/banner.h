// The six lines of the start banner.
#pragma once

#include <array>
#include <string_view>

namespace faprobe {

// Line 2 is our own notice: 7 blanks, then years and rights holder, 38
// characters in all.
inline constexpr std::array<std::string_view, 6> kBannerLines{
    "        FAPROBE v6.10b  June 28, 1993",
    "       (c) 2026 the FAPROBE developers",
    "",
    "     This version works with ZORV  v6.10",
    "",
    "",
};

}  // namespace faprobe
