// The rules for one name of a DOS path (the text between two separators):
// which names are bad, the blanks that do not count, the name a created
// file gets, the 8.3 wildcard rules and the name a search reports.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace faprobe {

enum class NameVerdict {
  kGood,      // a plain name
  kWildcard,  // a good name that holds "?" or "*"
  kBad,       // breaks the "Bad file name" rules
};

// Judges one name that is not "." or "..": a byte below 0x20, the double
// quote or one of +,:;<=>[]| , two dots, or nothing in front of the dot
// (blanks aside) make it bad.
NameVerdict CheckDosName(std::string_view name);

// Appends the name as it is matched against directory entries: blanks at
// the end of the name part and of the extension dropped, and the dot too
// when no extension is left ("MAIN    .dat" -> "MAIN.dat").
void AppendMatchName(std::string_view name, std::string& out);

// The DOS name of a file that is created: the match name in upper case.
void AppendCreateName(std::string_view name, std::string& out);

// Whether host entry `entry` matches the wildcard name `pattern` (a match
// name): name and extension are matched separately, "*" matches the rest
// of its part, "?" one character or the end of the part; letter case does
// not count. An entry's extension is what follows its last dot.
bool MatchesWildcard(std::string_view pattern, std::string_view entry);

// The name a search reports for host entry `entry`, blank padded to 12: its
// first 12 characters in upper case, which is the whole name for an 8.3
// name. Gives the number of characters before the padding.
std::size_t ReportedDosName(std::string_view entry, std::array<char, 12>& out);

}  // namespace faprobe
