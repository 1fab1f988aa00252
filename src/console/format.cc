#include "console/format.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "base/ascii_text.h"
#include "base/error.h"

namespace faprobe {

namespace {

enum class FieldKind { kNone, kText, kNumber };

struct Field {
  FieldKind kind = FieldKind::kNone;
  std::size_t start = 0;   // offset of the field in the format
  std::size_t length = 0;  // characters of the format it takes
  std::size_t width = 0;   // characters it writes (places of a number field)
};

// The first field of `format`. A backslash that is not followed by blanks
// and a second backslash is a literal character.
Field FirstField(std::string_view format) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '#') {
      std::size_t end = i;
      while (end < format.size() && format[end] == '#') ++end;
      return Field{FieldKind::kNumber, i, end - i, end - i};
    }
    if (format[i] == '\\') {
      const std::size_t end = SkipBlanks(format, i + 1);
      if (end < format.size() && format[end] == '\\') {
        const std::size_t length = end - i + 1;
        return Field{FieldKind::kText, i, length, length};
      }
    }
  }
  return Field{};
}

void AppendText(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() >= width) {
    out.append(text.substr(0, width));
  } else {
    out.append(text);
    out.append(width - text.size(), ' ');
  }
}

void AppendNumber(std::string& out, int64_t number, std::size_t places) {
  std::array<char, 24> text{};
  const char* end = std::to_chars(text.data(), text.data() + text.size(), number).ptr;
  const std::string_view digits(text.data(), static_cast<std::size_t>(end - text.data()));
  if (digits.size() <= places) {
    out.append(places - digits.size(), ' ');
    out.append(digits);
  } else {
    out.push_back('%');
    out.append(digits);
  }
}

}  // namespace

void RenderFormattedInto(std::string_view format, const FormatItem& item, std::string& out,
                         std::source_location where) {
  const Field field = FirstField(format);
  if (field.kind == FieldKind::kNone) RaiseError(kIllegalFunctionCall, where);
  const bool itemIsText = std::holds_alternative<std::string_view>(item);
  if (itemIsText != (field.kind == FieldKind::kText)) RaiseError(kTypeMismatch, where);

  out.assign(format.substr(0, field.start));
  if (itemIsText) {
    AppendText(out, std::get<std::string_view>(item), field.width);
  } else {
    const int64_t number = std::visit(
        [](auto value) -> int64_t {
          if constexpr (std::is_integral_v<decltype(value)>) {
            return value;
          } else {
            return 0;
          }
        },
        item);
    AppendNumber(out, number, field.width);
  }
  out.append(format.substr(field.start + field.length));
}

std::string RenderFormatted(std::string_view format, const FormatItem& item,
                            std::source_location where) {
  std::string out;
  RenderFormattedInto(format, item, out, where);
  return out;
}

}  // namespace faprobe
