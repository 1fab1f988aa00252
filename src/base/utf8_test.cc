#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace faprobe {
namespace {

TEST(Utf8DecodeTest, WellFormedSequencesAreCharactersAndEverythingElseOneByte) {
  struct Case {
    std::string_view bytes;
    bool wellFormed;
    char32_t code;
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
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const Utf8Character character = DecodeUtf8(c.bytes);
    EXPECT_EQ(character.wellFormed, c.wellFormed);
    EXPECT_EQ(character.length, c.length);
    if (c.wellFormed) {
      EXPECT_EQ(static_cast<uint32_t>(character.code), static_cast<uint32_t>(c.code));
    }
  }
}

// The form of a host name whose UTF-16 holds a surrogate that pairs with
// none: its number written as UTF-8 writes others, which only a reader that
// takes surrogates reads back. And what AppendUtf8 writes reads back as the
// same character, at every length.
TEST(Utf8DecodeTest, SurrogatesAreTakenOnlyWhenAskedAndWrittenCharactersReadBack) {
  for (const std::string_view bytes : {"\xED\xA0\x80", "\xED\xBF\xBF"}) {
    EXPECT_FALSE(DecodeUtf8(bytes).wellFormed);
    const Utf8Character taken = DecodeUtf8(bytes, Utf8Surrogates::kTaken);
    EXPECT_TRUE(taken.wellFormed);
    EXPECT_EQ(taken.length, 3u);
  }
  // Overlong forms and numbers past U+10FFFF stay refused either way.
  EXPECT_FALSE(DecodeUtf8("\xE0\x9F\xBF", Utf8Surrogates::kTaken).wellFormed);
  EXPECT_FALSE(DecodeUtf8("\xF4\x90\x80\x80", Utf8Surrogates::kTaken).wellFormed);
  for (const char32_t code :
       {U'A', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xD800},
        char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    std::string bytes;
    AppendUtf8(code, bytes);
    const Utf8Character back = DecodeUtf8(bytes, Utf8Surrogates::kTaken);
    EXPECT_TRUE(back.wellFormed) << static_cast<uint32_t>(code);
    EXPECT_EQ(back.length, bytes.size());
    EXPECT_EQ(static_cast<uint32_t>(back.code), static_cast<uint32_t>(code));
  }
}

}  // namespace
}  // namespace faprobe
