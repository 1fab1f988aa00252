// The answer that ReadLine takes from a typed line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace faprobe {

// Blanks, tabs and line feeds at the start are skipped. A double quote
// starts a quoted answer that runs to the next double quote or the end of
// the line; otherwise the answer runs to the first comma or the end of the
// line, with its trailing blanks removed. Anything but blanks, tabs and
// line feeds left after the answer refuses the line: no answer.
std::optional<std::string> AnswerFromLine(std::string_view line);

}  // namespace faprobe
