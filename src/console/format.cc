#include "console/format.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>

#include "base/error.h"

namespace faprobe {

namespace {

void AppendText(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() >= width) {
    out.append(text.substr(0, width));
  } else {
    out.append(text);
    out.append(width - text.size(), ' ');
  }
}

void AppendNumber(std::string& out, int64_t number, std::size_t places) {
  // The longest int64_t text has 20 characters, sign included, so the conversion cannot run out of
  // room.
  std::array<char, 24> text{};
  const char* end = std::to_chars(text.data(), text.data() + text.size(), number).ptr;
  const std::string_view digits(text.data(), static_cast<std::size_t>(end - text.data()));
  // The minus sign takes a place too: -12 in 5 places gets two blanks, while -32768 needs 6 and
  // becomes "%-32768".
  if (digits.size() <= places) {
    out.append(places - digits.size(), ' ');
    out.append(digits);
  } else {
    out.push_back('%');
    out.append(digits);
  }
}

}  // namespace

void CheckFormatItem(const ParsedFormat& format, const FormatItem& item,
                     std::source_location where) {
  if (format.field == ParsedFormat::Field::kNone) RaiseError(kIllegalFunctionCall, where);
  const bool itemIsText = std::holds_alternative<std::string_view>(item);
  if (itemIsText != (format.field == ParsedFormat::Field::kText)) RaiseError(kTypeMismatch, where);
}

void RenderFormattedInto(const ParsedFormat& format, const FormatItem& item, std::string& out,
                         std::source_location where) {
  CheckFormatItem(format, item, where);
  out.assign(format.before);
  if (const auto* text = std::get_if<std::string_view>(&item)) {
    AppendText(out, *text, format.width);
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
    AppendNumber(out, number, format.width);
  }
  out.append(format.after);
}

void RenderFormattedInto(std::string_view format, const FormatItem& item, std::string& out,
                         std::source_location where) {
  RenderFormattedInto(ParseFormat(format), item, out, where);
}

std::string RenderFormatted(std::string_view format, const FormatItem& item,
                            std::source_location where) {
  std::string out;
  RenderFormattedInto(format, item, out, where);
  return out;
}

}  // namespace faprobe
