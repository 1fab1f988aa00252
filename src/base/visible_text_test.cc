#include "base/visible_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace faprobe {
namespace {

enum class Form { kCp437, kAscii, kHostText, kHostName };

std::string Visible(Form form, std::string_view bytes) {
  std::string out = "<";  // appended to, never replaced
  switch (form) {
    case Form::kCp437:
      AppendVisibleCp437(bytes, out);
      break;
    case Form::kAscii:
      AppendVisibleAscii(bytes, out);
      break;
    case Form::kHostText:
      AppendVisibleHostText(bytes, out);
      break;
    case Form::kHostName:
      (void)AppendVisibleHostName(bytes, out);
      break;
  }
  return out;
}

TEST(VisibleTextTest, EachFormShowsTheBytesItMaySafelyShowAndEscapesTheRest) {
  using std::string_literals::operator""s;
  struct Case {
    Form form;
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      // Code page 437: controls escaped, high bytes as their glyphs.
      {Form::kCp437, "A.ZIP \x1b[2J\x7f", "<A.ZIP \\x1B[2J\\x7F"},
      {Form::kCp437, "\x82\xc9\\"s + '\0', "<\xc3\xa9\xe2\x95\x94\\\\x00"},
      // ASCII alone: a high byte is no glyph.
      {Form::kAscii, "C:\\DATA\\\x82\x1b.DAT", "<C:\\DATA\\\\x82\\x1B.DAT"},
      // Host text: well-formed UTF-8 stays; C1, a lone continuation byte,
      // an overlong form and a surrogate are escaped byte by byte.
      {Form::kHostText, "caf\xc3\xa9 \xe2\x95\x94", "<caf\xc3\xa9 \xe2\x95\x94"},
      {Form::kHostText, "\xc2\x85\x80\xc0\xaf", "<\\xC2\\x85\\x80\\xC0\\xAF"},
      {Form::kHostText, "\xed\xa0\x80\t", "<\\xED\\xA0\\x80\\x09"},
      {Form::kHostText, "a\\b", "<a\\b"},
      // A host name: a backslash doubled, so \x82 in a name stays apart
      // from the byte 0x82.
      {Form::kHostName, "a\\x82\x82", "<a\\\\x82\\x82"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Visible(c.form, c.bytes), c.shown) << static_cast<int>(c.form) << " " << c.bytes;
  }
}

TEST(VisibleTextTest, ANameTellsWhetherAnythingWasEscaped) {
  std::string out;
  EXPECT_FALSE(AppendVisibleHostName("FILES/A.ZIP", out));
  EXPECT_FALSE(AppendVisibleHostName("caf\xc3\xa9", out));
  EXPECT_TRUE(AppendVisibleHostName("a\\b", out));
  EXPECT_TRUE(AppendVisibleHostName("a\x1b", out));
}

// The shortcut of the report's and the audit's cells: a byte that needs
// its form, anywhere in a text longer than one eight-byte word, is seen.
TEST(VisibleTextTest, TheAsItIsCheckSeesABadByteAtAnyPlace) {
  const std::string clean = "ABCDEFGHIJKLMNOPQRSTU ~";
  EXPECT_TRUE(VisibleAsItIs(clean));
  EXPECT_TRUE(VisibleAsItIsAsName(clean));
  EXPECT_TRUE(VisibleAsItIs("a\\b"));
  for (const char bad : {'\x1b', '\x7f', '\x80', '\xff', '\0'}) {
    for (std::size_t at = 0; at < clean.size(); ++at) {
      std::string text = clean;
      text[at] = bad;
      EXPECT_FALSE(VisibleAsItIs(text)) << at << " " << static_cast<int>(bad);
      EXPECT_FALSE(VisibleAsItIsAsName(text)) << at << " " << static_cast<int>(bad);
    }
  }
  for (std::size_t at = 0; at < clean.size(); ++at) {
    std::string text = clean;
    text[at] = '\\';
    EXPECT_TRUE(VisibleAsItIs(text)) << at;
    EXPECT_FALSE(VisibleAsItIsAsName(text)) << at;
  }
}

}  // namespace
}  // namespace faprobe
