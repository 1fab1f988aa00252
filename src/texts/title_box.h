// The title box of the summary screen: six lines of 79 characters, drawn
// with the double-line box characters of code page 437.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace faprobe {

// The texts of box lines 3 and 5, each set among blanks to 77 characters.
inline constexpr std::string_view kTitleBoxNotice = "Copyright (c) 2026 the FAPROBE developers";
inline constexpr std::string_view kTitleBoxAddress = "FAPROBE developers, 1 Example Lane, Nowhere";

// `text` centred among blanks in `width` characters (an odd blank goes to
// the right); a longer text is cut.
std::string CentredAmongBlanks(std::string_view text, std::size_t width);

std::array<std::string, 6> TitleBoxLines();

}  // namespace faprobe
