/*
 * Cuts one answer out of a line by moving `at` past the leading space, past the answer and past
 * any space after it. The line is accepted only when that last step reaches its end.
 */
#include "console/line_answer.h"

#include <cstddef>

#include "base/ascii_text.h"

namespace faprobe {

namespace {

constexpr std::string_view kSkipped = " \t\n";

std::size_t SkipSpace(std::string_view line, std::size_t at) {
  const std::size_t next = line.find_first_not_of(kSkipped, at);
  return next == std::string_view::npos ? line.size() : next;
}

}  // namespace

std::optional<std::string> AnswerFromLine(std::string_view line) {
  std::size_t at = SkipSpace(line, 0);
  std::string_view answer;
  if (at < line.size() && line[at] == '"') {
    const std::size_t close = line.find('"', at + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    answer = line.substr(at + 1, end - at - 1);
    at = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    const std::size_t comma = line.find(',', at);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    answer = line.substr(at, end - at);
    answer = DropTrailingBlanks(answer);
    // Stays on the comma, so the check below refuses the line: `F,G` stops at 1, not at 3.
    at = end;
  }
  if (SkipSpace(line, at) != line.size()) return std::nullopt;
  return std::string(answer);
}

}  // namespace faprobe
