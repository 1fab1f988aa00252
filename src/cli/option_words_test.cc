#include "cli/option_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/long_options.h"
#include "support/option_word_cases.h"

namespace faprobe {
namespace {

// The table of tests/support/option_word_cases.txt, as the program's check
// reads it: every disguised option is refused as the word the table names
// (and so ends the run with 64 before anything is touched, and sets no
// option), and DOS text stays DOS text, every argument kept for the
// command text.
TEST(OptionWordsTest, DisguisedOptionsAreRefusedAndDosTextIsNot) {
  const std::vector<test::OptionWordCase> cases = test::OptionWordCases();
  ASSERT_GT(cases.size(), 40u);
  for (const test::OptionWordCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<const char*> argv{"faprobe"};
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    const LongOptions options = ExtractLongOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.refused, c.refused);
    EXPECT_EQ(AnswerWithoutRunning(options),
              c.refused.empty() ? std::nullopt : std::optional<int>(kExitUsage));
    EXPECT_FALSE(options.dryRun || options.strict || options.help);
    EXPECT_EQ(options.remaining, argv);
  }
}

TEST(OptionWordsTest, TheFirstWordThatLooksLikeAnOptionIsTheOneNamed) {
  EXPECT_EQ(OptionLikeWord("/S\xC2\xA0-n\xE2\x80\x8B--dry-run"), "-n");
  EXPECT_EQ(OptionLikeWord("(A-C)\xE2\x80\x94x"), "");
  EXPECT_EQ(OptionLikeWord("\xE2\x80\x94"), "");
  // A dash cut short is no dash: the byte that starts it separates words.
  EXPECT_EQ(OptionLikeWord("\xE2\x80n"), "");
  EXPECT_EQ(OptionLikeWord("\xE2\x80-n"), "-n");
}

TEST(OptionWordsTest, DashesOfUnicodeAreWrittenAsTheDashTheyStandFor) {
  EXPECT_EQ(WithPlainDashes("\xE2\x80\x94"
                            "dry\xE2\x80\x90run"),
            "-dry-run");
  EXPECT_EQ(WithPlainDashes("\xEF\xBC\x8D\xE2\xB8\xBA"
                            "a\xC3\xA9"),
            "--a\xC3\xA9");
  EXPECT_TRUE(BeginsWithOtherDash("-\xE2\x81\x83n"));
  EXPECT_FALSE(BeginsWithOtherDash("--dry\xE2\x80\x90run"));
}

}  // namespace
}  // namespace faprobe
