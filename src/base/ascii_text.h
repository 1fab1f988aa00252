// Text helpers over single bytes: only the letters A to Z and a to z change
// case, and only the blank (0x20) counts as a blank. Every other byte, NUL
// and tab among them, is data and stays as it is.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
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

// Blanks removed at the start, at the end, or at both ends. The fields of
// the board's records are blank padded, so the blanks are passed over
// eight at a time, and the word that holds the first (or last) byte that
// is no blank tells where that byte is.
inline constexpr uint64_t kEightBlanks = 0x2020202020202020;

inline std::string_view DropLeadingBlanks(std::string_view text) {
  std::size_t first = 0;
  while (first + sizeof(uint64_t) <= text.size()) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + first, sizeof word);
    if (word != kEightBlanks) {
      // The first byte that is no blank, in memory order.
      const uint64_t others = word ^ kEightBlanks;
      if constexpr (std::endian::native == std::endian::little) {
        return text.substr(first + static_cast<std::size_t>(std::countr_zero(others)) / 8);
      } else {
        return text.substr(first + static_cast<std::size_t>(std::countl_zero(others)) / 8);
      }
    }
    first += sizeof word;
  }
  while (first < text.size() && text[first] == ' ') ++first;
  return text.substr(first);
}

inline std::string_view DropTrailingBlanks(std::string_view text) {
  std::size_t end = text.size();
  while (end >= sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + end - sizeof word, sizeof word);
    if (word != kEightBlanks) {
      // The last byte that is no blank, in memory order.
      const uint64_t others = word ^ kEightBlanks;
      if constexpr (std::endian::native == std::endian::little) {
        return text.substr(0, end - static_cast<std::size_t>(std::countl_zero(others)) / 8);
      } else {
        return text.substr(0, end - static_cast<std::size_t>(std::countr_zero(others)) / 8);
      }
    }
    end -= sizeof word;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

inline std::string_view trimBlanks(std::string_view text) {
  return DropTrailingBlanks(DropLeadingBlanks(text));
}

// A fixed-width field of a record without the blanks and NULs that fill it.
inline std::string_view DropTrailingBlanksAndNuls(std::string_view field) {
  // Eight at a time while every byte is a blank or a NUL: no bit but 0x20
  // set in any of them.
  constexpr uint64_t kNotBlankBits = ~(~uint64_t{0} / 255 * 0x20);
  while (field.size() >= sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, field.data() + field.size() - sizeof word, sizeof word);
    if ((word & kNotBlankBits) != 0) break;
    field.remove_suffix(sizeof word);
  }
  while (!field.empty() && (field.back() == ' ' || field.back() == '\0')) field.remove_suffix(1);
  return field;
}

enum class HexLetters { kUpper, kLower };

// The last `digits` hexadecimal digits of `value`, the highest first.
inline void AppendHexDigits(uint32_t value, int digits, HexLetters letters, std::string& out) {
  const std::string_view table =
      letters == HexLetters::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += table[(value >> shift) & 0xF];
}

// A byte that cannot be shown as it is, as \xHH (two upper-case
// hexadecimal digits): how the report, standard error and the log write it.
inline void AppendHexEscape(unsigned char byte, std::string& out) {
  out += "\\x";
  AppendHexDigits(byte, 2, HexLetters::kUpper, out);
}

}  // namespace faprobe
