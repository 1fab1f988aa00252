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

}  // namespace
}  // namespace faprobe
