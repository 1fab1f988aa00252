// The words of an argument that look like options. An argument is read as
// UTF-8, and its words are separated by the characters of Unicode that a
// terminal, a document or a script shows as nothing or as a blank
// (categories Zs, Zl, Zp, Cc and Cf: the blank and the tab, the
// no-break space, line ends, the zero-width space, the byte order mark
// among them) and by every byte that is no part of well-formed UTF-8. A word
// looks like an option when it begins with one dash or more ("-" or any
// other dash of Unicode: hyphen, en and em dash, minus sign, ...) and then
// an ASCII letter, so that no spelling of an option that only looks right
// lets a run go on as though it had not been given.
#pragma once

#include <string>
#include <string_view>

namespace faprobe {

// The first word of `argument` that looks like an option, or an empty
// view.
std::string_view OptionLikeWord(std::string_view argument);

// `word` with each dash of Unicode in it written as "-".
std::string WithPlainDashes(std::string_view word);

// Whether one of the dashes that `word` begins with is not "-".
bool BeginsWithOtherDash(std::string_view word);

}  // namespace faprobe
