// Counts in the run's texts, in English: one form of a word for exactly
// one thing and another for every other count, none included ("1 file",
// "0 files", "2 files"; "1 was", "3 were").
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace faprobe {

// `one` for a count of exactly one, `more` for any other.
template <std::integral Count>
constexpr std::string_view ForCount(Count count, std::string_view one, std::string_view more) {
  return count == 1 ? one : more;
}

// The count and its word, a blank between: "3 files".
template <std::integral Count>
std::string Counted(Count count, std::string_view one, std::string_view more) {
  std::string text = std::to_string(count);
  text += ' ';
  text += ForCount(count, one, more);
  return text;
}

}  // namespace faprobe
