#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace faprobe {
namespace {

TEST(Cp437AsUtf8Test, HighBytesBecomeTheirGlyphsAndAsciiStays) {
  struct Case {
    std::string cp437, utf8;
    bool high;
  };
  const Case cases[] = {
      {"README.TXT", "README.TXT", false},
      {"CAF\x90.TXT", "CAFÉ.TXT", true},
      {"\x84RGER.ZIP", "äRGER.ZIP", true},
      {"\x9B\x9C\xE1", "¢£ß", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendCp437AsUtf8(c.cp437, out);
    EXPECT_EQ(out, "x" + c.utf8);
    EXPECT_EQ(HasHighBytes(c.cp437), c.high) << c.utf8;
  }
}

TEST(Cp437AsUtf8Test, Utf8GoesBackToTheCp437TextWhoseFormItIs) {
  // Every byte above 127 comes back from its glyph.
  std::string all;
  for (int byte = 0x80; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
  std::string utf8;
  AppendCp437AsUtf8("A" + all + "z", utf8);
  std::string back = "left over";
  ASSERT_TRUE(Utf8AsCp437(utf8, back));
  EXPECT_EQ(back, "A" + all + "z");

  // Characters that no byte above 127 shows, and bytes that are no UTF-8.
  for (const std::string text : {"\xE2\x82\xAC.TXT" /* the euro sign */, "caf\xC3", "\xE9t\xE9",
                                 "\xE2\x98\xBA" /* a glyph of byte 1 */}) {
    EXPECT_FALSE(Utf8AsCp437(text, back)) << text;
  }
}

}  // namespace
}  // namespace faprobe
