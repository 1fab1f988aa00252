/*
 * Runs DecodeUtf8 over a table of byte strings. The well-formed rows include the lowest and
 * highest number of the longer forms and the neighbours of the surrogates; the others must be
 * refused and take one byte, so that reading can go on behind it.
 */
#include "base/utf8_decode.h"

#include <gtest/gtest.h>

#include <string_view>

namespace faprobe {
namespace {

TEST(Utf8DecodeTest, WellFormedSequencesAreCharactersAndEverythingElseOneByte) {
  struct Case {
    std::string_view bytes;
    bool wellFormed;
    char32_t code;
    // The bytes taken, not the size of `bytes`: C2 A0 followed by x takes 2 of 3.
    std::size_t length;
  };
  const Case cases[] = {
      {"A", true, U'A', 1},
      {"\x7F", true, 0x7F, 1},
      {"\xC2\x80", true, 0x80, 2},
      {"\xC2\xA0x", true, 0xA0, 2},
      {"\xDF\xBF", true, 0x7FF, 2},
      {"\xE0\xA0\x80", true, 0x800, 3},
      {"\xE2\x80\x94", true, 0x2014, 3},
      {"\xED\x9F\xBF", true, 0xD7FF, 3},
      {"\xEE\x80\x80", true, 0xE000, 3},
      {"\xEF\xBB\xBF", true, 0xFEFF, 3},
      {"\xF0\x90\x80\x80", true, 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
      // Overlong forms of "-" and of U+07FF and U+FFFF.
      {"\xC0\xAD", false, 0, 1},
      {"\xC1\xBF", false, 0, 1},
      {"\xE0\x9F\xBF", false, 0, 1},
      {"\xF0\x8F\xBF\xBF", false, 0, 1},
      // Surrogates, past U+10FFFF, lead bytes that lead nothing.
      {"\xED\xA0\x80", false, 0, 1},
      {"\xED\xBF\xBF", false, 0, 1},
      {"\xF4\x90\x80\x80", false, 0, 1},
      {"\xF5\x80\x80\x80", false, 0, 1},
      {"\xFF", false, 0, 1},
      // A continuation byte alone, a sequence cut short or broken.
      {"\x80", false, 0, 1},
      {"\xE2\x80", false, 0, 1},
      {"\xE2\x80-", false, 0, 1},
      {"\xF0\x90\x80", false, 0, 1},
      {"\xC2-", false, 0, 1},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, as the checks below are the same for each.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const Utf8Character character = DecodeUtf8(c.bytes);
    EXPECT_EQ(character.wellFormed, c.wellFormed);
    EXPECT_EQ(character.length, c.length);
    // `code` has a meaning only for a well-formed sequence, so refused rows leave it unchecked.
    if (c.wellFormed) {
      EXPECT_EQ(static_cast<uint32_t>(character.code), static_cast<uint32_t>(c.code));
    }
  }
}

}  // namespace
}  // namespace faprobe
