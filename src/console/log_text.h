// The log form of redirected output, which --log asks for: the same lines
// as the screen's text of redirected output (redirected_output.h), made
// for today's tools, which take a file for text only when it is UTF-8 with
// the host's line ends and holds no control byte:
//
//   screen text                      log
//   13 10 (a line end)               the host's line end (kHostLineEnd)
//   0 (the NUL after a path)         a blank, as the screen shows it, so the
//                                    columns after it stay where they were
//   another byte below 32, or 127    \xHH, as the report writes it: a tab,
//                                    a form feed, the ESC of a board's title
//   32 to 126                        itself
//   128 to 255                       its code page 437 glyph in UTF-8:
//                                    0xC9 is U+2554, the box's corner
//
// So every line of the screen's text is one line of the log, and the log
// has no other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace faprobe {

// The most bytes that one byte of screen text becomes in the log form.
inline constexpr std::size_t kLogTextGrowth = 4;

// Appends the log form of `screenText` to `out`. A line end is the pair 13
// 10, which the redirected output always writes whole: a 13 or a 10 alone
// is a control byte like any other.
void AppendLogText(std::string_view screenText, std::string& out);

}  // namespace faprobe
