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

// What makes a name bad, if anything.
enum class NameFault {
  kNone,
  kForbiddenByte,  // a byte below 0x20, the double quote or one of +,:;<=>[]|
  kSeveralDots,
  kNoBase,  // nothing in front of the dot (blanks aside)
};
NameFault FindNameFault(std::string_view name);

// Judges one name that is not "." or "..": bad when FindNameFault finds a
// fault.
NameVerdict CheckDosName(std::string_view name);

// CheckDosName's verdict, and for a name that is not bad its match name
// (AppendMatchName) in `matchName`, which is left alone otherwise: one
// pass over a name that holds no blank.
NameVerdict CheckDosNameForMatch(std::string_view name, std::string& matchName);

// Why no file record's name can reach host entry `entry`, whatever the
// record holds: a record's name is trimmed of blanks, at most `nameWidth`
// bytes of code page 437 (or a name whose code page 437 form in UTF-8 is
// the entry's), matched in its match form, and the lookup passes over
// names that begin with ".".
enum class UnnameableReason {
  kNone,        // some record's name can reach it
  kHidden,      // begins with "."
  kSeparator,   // holds "\", which parts the names of a path
  kBadName,     // FindNameFault finds a fault
  kBlankOrDot,  // a blank at the start, a blank or a dot that the match form drops
  kTooLong,     // longer than a record's name in either form
};
UnnameableReason WhyNoRecordNames(std::string_view entry, std::size_t nameWidth);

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
