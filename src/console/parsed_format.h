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
};

// Takes `format` apart (see RenderFormatted for its fields). A backslash
// that is not followed by blanks and a second backslash is a literal
// character; a format without a field gives Field::kNone.
constexpr ParsedFormat ParseFormat(std::string_view format) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    std::size_t end = i + 1;
    if (format[i] == '#') {
      while (end < format.size() && format[end] == '#') ++end;
      return {format.substr(0, i), ParsedFormat::Field::kNumber, end - i, format.substr(end)};
    }
    if (format[i] == '\\') {
      while (end < format.size() && format[end] == ' ') ++end;
      if (end < format.size() && format[end] == '\\') {
        return {format.substr(0, i), ParsedFormat::Field::kText, end - i + 1,
                format.substr(end + 1)};
      }
    }
  }
  return {format, ParsedFormat::Field::kNone, 0, {}};
}

}  // namespace faprobe
