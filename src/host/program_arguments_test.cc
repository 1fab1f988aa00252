#include "host/program_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#endif

namespace faprobe {
namespace {

#ifdef _WIN32
// The texts are the process's own arguments from the wide command line,
// one for each of the C library's, whatever argv holds: those of ASCII
// are alike in both.
TEST(ProgramArgumentsTest, TheTextsComeFromTheWideCommandLine) {
  const std::vector<const char*> other(static_cast<std::size_t>(__argc), "\x97");
  const std::vector<std::string> texts = ArgumentTexts(__argc, other.data());
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(__argc));
  for (int i = 0; i < __argc; ++i) {
    const std::string bytes = __argv[i];
    bool ascii = true;
    for (const char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
      EXPECT_EQ(texts[static_cast<std::size_t>(i)], bytes);
    }
  }
}

// Arguments that are not the process's own split (another count) are read
// from the ANSI code page.
TEST(ProgramArgumentsTest, ArgumentsOfAnotherCountAreReadFromTheCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the code page is " << GetACP() << ", not 1252";
  const char* const argv[] = {"faprobe",
                              "\x97"
                              "dry-run",
                              "/S",
                              "na\xEFve",
                              "",
                              "x",
                              "y",
                              "z",
                              "w"};
  const int argc = __argc == 9 ? 8 : 9;
  const std::vector<std::string> texts = ArgumentTexts(argc, argv);
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(argc));
  EXPECT_EQ(texts[1],
            "\xE2\x80\x94"
            "dry-run");
  EXPECT_EQ(texts[2], "/S");
  EXPECT_EQ(texts[3], "na\xC3\xAFve");
  EXPECT_EQ(texts[4], "");
}
#else
// Where arguments are bytes, the texts are the bytes, UTF-8 or not.
TEST(ProgramArgumentsTest, TheTextsAreTheBytes) {
  const char* const argv[] = {"faprobe", "\xE2\x80\x94x", "/S\xA0--dry-run", ""};
  EXPECT_EQ(ArgumentTexts(4, argv),
            (std::vector<std::string>{"faprobe", "\xE2\x80\x94x", "/S\xA0--dry-run", ""}));
}
#endif

}  // namespace
}  // namespace faprobe
