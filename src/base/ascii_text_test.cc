/*
 * Checks blank trimming, ASCII case change and hex output against expected strings. Trimming is
 * tested twice, by a few written cases and by a sweep that moves other bytes through short fields.
 * FoldCaseInto and AppendHexDigits are each also given a string that already holds text, since the
 * first must replace it and the second add to it.
 */
#include "base/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

namespace faprobe {
namespace {

using namespace std::string_literals;

TEST(TrimBlanksTest, RemovesOnlyBlanksAtBothEnds) {
  struct Case {
    std::string text;
    std::string trimmed;
    std::string leadingDropped;
    std::string trailingDropped;
  };
  // Only the space counts as a blank, so the row with tabs comes back whole. The last row needs
  // the `s` suffix, because a plain literal would end at its first NUL.
  const Case cases[] = {
      {"", "", "", ""},
      {"    ", "", "", ""},
      {"  GAME.ZIP  ", "GAME.ZIP", "GAME.ZIP  ", "  GAME.ZIP"},
      {"A B", "A B", "A B", "A B"},
      {"\tA\t", "\tA\t", "\tA\t", "\tA\t"},
      {" \0A\0 "s, "\0A\0"s, "\0A\0 "s, " \0A\0"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimBlanks(c.text), c.trimmed) << '"' << c.text << '"';
    EXPECT_EQ(DropLeadingBlanks(c.text), c.leadingDropped) << '"' << c.text << '"';
    EXPECT_EQ(DropTrailingBlanks(c.text), c.trailingDropped) << '"' << c.text << '"';
  }
}

TEST(AsciiCaseTest, OnlyTheLettersAToZChangeCase) {
  std::string every;
  // Each byte value stands at its own index, so a result at index `byte` is what that byte became.
  for (int byte = 0; byte < 256; ++byte) every.push_back(static_cast<char>(byte));
  const std::string upper = AsciiUpper(every);
  std::string folded;
  FoldCaseInto(every, folded);
  // Asserted, as the loop below indexes all 256 places.
  ASSERT_EQ(upper.size(), 256u);
  ASSERT_EQ(folded.size(), 256u);
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool lower = byte >= 'a' && byte <= 'z';
    const bool capital = byte >= 'A' && byte <= 'Z';
    EXPECT_EQ(upper[static_cast<std::size_t>(byte)], lower ? static_cast<char>(byte - 32) : c)
        << byte;
    EXPECT_EQ(folded[static_cast<std::size_t>(byte)], capital ? static_cast<char>(byte + 32) : c)
        << byte;
  }
}

TEST(AsciiCaseTest, FoldingReusesItsOutputAndReplacesWhatWasThere) {
  std::string out = "a much longer earlier text";
  FoldCaseInto("MiXeD.ZiP", out);
  EXPECT_EQ(out, "mixed.zip");
}

TEST(HexDigitsTest, TheLastDigitsOfTheValueHighestFirst) {
  struct Case {
    uint32_t value;
    int digits;
    HexLetters letters;
    const char* text;
  };
  // Missing digits are filled with zeros (0x1F gives 001f) and surplus high ones dropped (0xABCDE
  // gives BCDE).
  const Case cases[] = {{0x1A2B, 4, HexLetters::kUpper, "1A2B"},
                        {0x1F, 4, HexLetters::kLower, "001f"},
                        {0xABCDE, 4, HexLetters::kUpper, "BCDE"},
                        {0xE9, 2, HexLetters::kLower, "e9"}};
  for (const Case& c : cases) {
    std::string out = "=";
    AppendHexDigits(c.value, c.digits, c.letters, out);
    EXPECT_EQ(out, std::string("=") + c.text);
  }
  std::string escaped;
  AppendHexEscape(0x1B, escaped);
  EXPECT_EQ(escaped, "\\x1B");
}

// Where the blanks end and begin again, wherever the bytes that are no
// blank stand among the words of eight: one or two of them (a letter, a
// NUL, a tab, a byte above 127) at every place of fields of 0 to 20 bytes.
TEST(TrimBlanksTest, FindsTheFirstAndLastByteThatIsNoBlankAtEveryPlace) {
  // Twenty bytes make two whole words and a tail of four.
  for (std::size_t length = 0; length <= 20; ++length) {
    for (std::size_t first = 0; first < length; ++first) {
      for (std::size_t last = first; last < length; ++last) {
        for (const char other : {'A', '\0', '\t', '\xA0'}) {
          std::string text(length, ' ');
          text[first] = other;
          text[last] = other;
          const std::string_view view = text;
          EXPECT_EQ(DropLeadingBlanks(view), view.substr(first)) << length << " " << first;
          EXPECT_EQ(DropTrailingBlanks(view), view.substr(0, last + 1)) << length << " " << last;
          // With first 3 and last 9, seven bytes stay.
          EXPECT_EQ(trimBlanks(view), view.substr(first, last + 1 - first));
        }
      }
    }
    // A field of blanks alone has no first byte to find.
    EXPECT_EQ(trimBlanks(std::string(length, ' ')), "");
  }
}

}  // namespace
}  // namespace faprobe
