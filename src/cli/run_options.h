// The options of a run, read from commandText, and the colour scheme that
// follows from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace faprobe {

struct RunOptions {
  bool monochrome = false;     // "/M"
  std::string excludedDrives;  // everything after the first "/E", trimmed
  bool showSize = false;       // "/S " (slash, S, blank)
  bool stampDate = false;      // "/D " (slash, D, blank)
};

// Five colour numbers of the 16-colour text palette, fixed at start.
struct ColorScheme {
  int16_t colorMain = 15;
  int16_t colorNotice = 14;
  int16_t colorFound = 10;
  int16_t colorAlert = 12;
  int16_t colorLabel = 11;
};

// The colour of paths, fillers and figures, in colour and monochrome alike.
inline constexpr int kColorPlain = 7;

// Finds each option by plain substring search in the upper-cased
// commandText. Text that matches nothing is ignored.
RunOptions ReadRunOptions(std::string_view commandText);
// All five roles are 7 in monochrome.
ColorScheme ColorSchemeFor(const RunOptions& options);

}  // namespace faprobe
