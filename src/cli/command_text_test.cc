#include "cli/command_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace faprobe {
namespace {

std::string CommandTextOf(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv{"faprobe"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return CommandTextFromArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandTextTest, JoinsTrimsTheStartUpperCasesAndStopsAtCarriageReturn) {
  struct Case {
    std::vector<const char*> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{"/m", "/s", "/d"}, "/M /S /D"},
      {{"/M /S /D "}, "/M /S /D "},           // a trailing blank inside one argument stays
      {{"/M", "/S", "/D", ""}, "/M /S /D "},  // an empty last argument gives one too
      {{"  /s", "(fg)"}, "/S (FG)"},
      {{"\t/m"}, "\t/M"},  // a tab is no blank
      {{"/e c\rignored", "/s"}, "/E C"},
      {{"   "}, ""},
      {{"\xE4\xFF z"}, "\xE4\xFF Z"},  // only a to z change
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandTextOf(c.arguments), c.expected) << "expected " << c.expected;
  }
}

}  // namespace
}  // namespace faprobe
