#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "host/environment.h"

namespace faprobe {
namespace {

bool HasEntry(std::string_view entry) {
  for (char** e = EnvironmentEntries(); *e != nullptr; ++e) {
    if (entry == *e) return true;
  }
  return false;
}

TEST(HostEnvironmentWin32Test, ValuesAreTheCharactersSetInUtf8) {
  // A board's directory whose name no ANSI code page holds whole.
  const std::string value = "E:\\Bo\xC3\xA1rds\\\xCE\xA9\xE2\x82\xAC";
  SetEnvironmentValue("FAPROBE_TEST_DRIVE", value);
  wchar_t wide[64] = {};
  EXPECT_GT(GetEnvironmentVariableW(L"FAPROBE_TEST_DRIVE", wide, 64), 0u);
  EXPECT_EQ(std::wstring(wide), L"E:\\Bo\u00E1rds\\\u03A9\u20AC");
  EXPECT_TRUE(HasEntry("FAPROBE_TEST_DRIVE=" + value));
  // One the system was given by another program (the console's "set").
  ASSERT_TRUE(SetEnvironmentVariableW(L"FAPROBE_TEST_DRIVE", L"C:\\Zo\u00EB\u0142"));
  EXPECT_TRUE(HasEntry("FAPROBE_TEST_DRIVE=C:\\Zo\xC3\xAB\xC5\x82"));
  SetEnvironmentValue("FAPROBE_TEST_DRIVE", std::nullopt);
  EXPECT_EQ(GetEnvironmentVariableW(L"FAPROBE_TEST_DRIVE", wide, 64), 0u);
  EXPECT_FALSE(HasEntry("FAPROBE_TEST_DRIVE=C:\\Zo\xC3\xAB\xC5\x82"));
}

}  // namespace
}  // namespace faprobe
