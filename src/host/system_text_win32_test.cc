#include "host/system_text_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/cp437.h"

namespace faprobe {
namespace {

TEST(SystemTextTest, UTF8IsTakenAsItsCharactersAndEveryOtherByteAsCodePage437) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"README.TXT", L"README.TXT"},
      {"", L""},
      // A name of the board and its spelling on a host that keeps UTF-8.
      {"CAF\x82.ZIP", L"CAF\u00E9.ZIP"},
      {"Caf\xC3\xA9.zip", L"Caf\u00E9.zip"},
      {"\x8E"
       "RGER.TXT",
       L"\u00C4RGER.TXT"},
      // A host directory the system gave, and a record's name in it.
      {"C:/B\xC3\xB6"
       "ard/\x84RGER.TXT",
       L"C:/B\u00F6ard/\u00E4RGER.TXT"},
      {"Zo\xC3\xAB\xE2\x82\xAC", L"Zo\u00EB\u20AC"},
      {"\xF0\x9F\x98\x80.txt", L"\U0001F600.txt"},
      // No well-formed UTF-8: an overlong "/", a sequence cut short, a
      // lead byte before an ASCII one, a number above U+10FFFF.
      {"\xC0\xAF", L"\u2514\u00BB"},
      {"A\xE2\x82", L"A\u0393\u00E9"},
      {"STRA\xE1"
       "E",
       L"STRA\u00DFE"},
      {"\xF4\x90\x80\x80", L"\u2320\u00C9\u00C7\u00C7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideText(c.bytes), c.wide) << c.bytes;
  }
}

TEST(SystemTextTest, EveryByteAbove127AloneIsItsCodePage437Glyph) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string alone(1, static_cast<char>(byte));
    EXPECT_EQ(NarrowText(WideText(alone)), Cp437Glyph(static_cast<uint8_t>(byte))) << byte;
  }
}

TEST(SystemTextTest, EveryNameTheSystemGivesComesBackAsItWasSpelt) {
  const std::wstring names[] = {
      L"VIEWER.ZIP",
      L"Caf\u00E9.zip",
      L"\u00C9T\u00C9 \u03A9\u20AC",
      L"\U0001F600",
      // Surrogates that pair with none: a name the system holds, though no
      // character.
      std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x",
      L"x" + std::wstring(1, static_cast<wchar_t>(0xDC01)),
      std::wstring(1, static_cast<wchar_t>(0xDBFF)),
  };
  for (const std::wstring& name : names) {
    EXPECT_EQ(WideText(NarrowText(name)), name);
  }
  EXPECT_EQ(NarrowText(L"Caf\u00E9"), "Caf\xC3\xA9");
  EXPECT_EQ(NarrowText(L"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(NarrowText(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xED\xA0\x80");
}

}  // namespace
}  // namespace faprobe
