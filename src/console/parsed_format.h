// A format of WriteFormatted taken apart into its literal texts and its
// field (format.h tells the fields), so that a format written once per
// record is read once, where the program writes it down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace faprobe {

// A format taken apart: the literal text before its first field, the
// field, and the rest as literal text. A format the scan writes per record
// is taken apart once, where it is written down.
struct ParsedFormat {
  enum class Field : uint8_t { kNone, kText, kNumber };
  std::string_view before;
  Field field = Field::kNone;
  std::size_t width = 0;  // characters the field writes (places of a number field)
  std::string_view after;
  // Neither literal text holds a byte from 9 to 13 (tab, line ends, ...):
  // on redirected output they are copied as they are.
  bool plainLiterals = true;
};

// Whether `text` holds no byte from 9 to 13.
constexpr bool HoldsNoControlRun(std::string_view text) {
  for (const char c : text) {
    if (c >= 9 && c <= 13) return false;
  }
  return true;
}

// Takes `format` apart (see RenderFormatted for its fields). A backslash
// that is not followed by blanks and a second backslash is a literal
// character; a format without a field gives Field::kNone.
constexpr ParsedFormat ParseFormat(std::string_view format) {
  ParsedFormat parsed{format, ParsedFormat::Field::kNone, 0, {}};
  for (std::size_t i = 0; i < format.size(); ++i) {
    std::size_t end = i + 1;
    if (format[i] == '#') {
      while (end < format.size() && format[end] == '#') ++end;
      parsed = {format.substr(0, i), ParsedFormat::Field::kNumber, end - i, format.substr(end)};
      break;
    }
    if (format[i] == '\\') {
      while (end < format.size() && format[end] == ' ') ++end;
      if (end < format.size() && format[end] == '\\') {
        parsed = {format.substr(0, i), ParsedFormat::Field::kText, end - i + 1,
                  format.substr(end + 1)};
        break;
      }
    }
  }
  parsed.plainLiterals = HoldsNoControlRun(parsed.before) && HoldsNoControlRun(parsed.after);
  return parsed;
}

}  // namespace faprobe
