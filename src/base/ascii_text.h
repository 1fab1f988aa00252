// Text helpers over single bytes: only the letters A to Z and a to z change
// case, and only the blank (0x20) counts as a blank. Every other byte, NUL
// and tab among them, is data and stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace faprobe {

inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with a to z turned into capitals.
inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// `text` folded for comparisons where letter case does not count (A to Z
// lower-cased), into `out`, whose storage is reused.
inline void FoldCaseInto(std::string_view text, std::string& out) {
  out.assign(text);
  for (char& c : out) c = AsciiLower(c);
}

// Blanks removed at the start, at the end, or at both ends.
inline std::string_view DropLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

inline std::string_view DropTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

inline std::string_view trimBlanks(std::string_view text) {
  return DropTrailingBlanks(DropLeadingBlanks(text));
}

// A byte that cannot be shown as it is, as \xHH (two upper-case
// hexadecimal digits): how the report, standard error and the log write it.
inline void AppendHexEscape(unsigned char byte, std::string& out) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace faprobe
