/*
 * Checks rendering through tables of format, item and expected text, then the error numbers of
 * refused calls. Number cases cover padding and overflow, text cases cover padding, cutting and
 * embedded NULs. The format is printed on a mismatch to identify the failing row.
 */
#include "console/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/error.h"
#include "support/raised_error.h"

namespace faprobe {
namespace {

// The leading blank is literal and both backslashes count towards the width, so 29 blanks make a
// 31-character field and 32 characters of output.
std::string TextFormat(int blanks) {
  return " \\" + std::string(static_cast<std::size_t>(blanks), ' ') + "\\";
}

TEST(Format, NumberFields) {
  struct Case {
    std::string_view format;
    FormatItem item;
    std::string_view want;
  };
  const Case cases[] = {
      {"#####", int16_t{0}, "    0"},
      {"#####", int16_t{-12}, "  -12"},
      {"#####", int16_t{32767}, "32767"},
      {"#####", int16_t{-32768}, "%-32768"},
      {" ########", int32_t{123456789}, " %123456789"},
      {" ########", int32_t{-2147483647 - 1}, " %-2147483648"},
      {" ########", int32_t{12345678}, " 12345678"},
      {"##### seconds", int32_t{5}, "    5 seconds"},
      {"##### files.", int16_t{32767}, "32767 files."},
      {"##### files.", int32_t{100000}, "%100000 files."},  // a 32-bit count past the field
      {"#", int32_t{123456789}, "%123456789"},              // more than 4 over: the same form
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenderFormatted(c.format, c.item), c.want) << c.format;
  }
}

TEST(Format, TextFields) {
  // The NUL is an ordinary character to the renderer: these 15 characters plus 16 blanks fill the
  // 31 places.
  const std::string path = std::string("C:\\FILES\\A.ZIP") + '\0';  // 14 characters and its NUL
  struct Case {
    std::string format;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {TextFormat(29), path, " " + path + std::string(16, ' ')},
      {TextFormat(25), "", std::string(28, ' ')},
      {TextFormat(25), std::string(40, 'x'), " " + std::string(27, 'x')},
      {TextFormat(35), "  padded  ", "   padded  " + std::string(27, ' ')},
      {"\\\\", "abc", "ab"},
      {"<\\ \\>", std::string("a\0b", 3), std::string("<a\0b>", 5)},
      // A backslash not followed by blanks and a backslash is literal.
      {"\\a\\  \\", "xy", "\\axy  "},
  };
  for (const Case& c : cases) {
    // The item is a view of c.text, which outlives the call.
    EXPECT_EQ(RenderFormatted(c.format, std::string_view(c.text)), c.want) << c.format;
  }
}

int ErrorOf(std::string_view format, const FormatItem& item) {
  return test::RaisedError([&] { RenderFormatted(format, item); });
}

TEST(Format, RefusedFormatsAndItems) {
  // Digits in a text item are not converted to a number; the item's type alone decides.
  EXPECT_EQ(ErrorOf("#####", std::string_view("12")), 13);
  EXPECT_EQ(ErrorOf(" \\   \\", int16_t{1}), 13);
  EXPECT_EQ(ErrorOf(" \\   \\", int32_t{1}), 13);
  // A missing field is detected before the types are compared, so the item's type plays no part
  // here.
  EXPECT_EQ(ErrorOf("no field", int16_t{1}), 5);
  EXPECT_EQ(ErrorOf("", std::string_view("x")), 5);
  // The x breaks the run of blanks after the first backslash, and the last backslash has nothing
  // after it, so neither opens a field.
  EXPECT_EQ(ErrorOf("\\ x \\", std::string_view("x")), 5);
}

}  // namespace
}  // namespace faprobe
