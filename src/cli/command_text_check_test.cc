#include "cli/command_text_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace faprobe {
namespace {

constexpr const char* kOptions =
    " is no option and does nothing; the options are /M, /E, '/S ' and '/D ' (see faprobe "
    "--help)\n";

std::string Unknown(const std::string& word) { return "faprobe: warning: " + word + kOptions; }

std::string NoOption(const std::string& word) {
  return "faprobe: warning: " + word +
         " on the command line is no option and no area list, and does nothing; the options "
         "are /M, /E, '/S ' and '/D ', and the areas go in parentheses, as in (FG) (see faprobe "
         "--help)\n";
}

std::string NoBlank(const std::string& option, const std::string& shown) {
  return "faprobe: warning: " + option +
         " ends the command line with no blank after it, so it is not read; give it its blank, "
         "as in faprobe '" +
         shown + " '\n";
}

TEST(CommandTextCheckTest, WarnsOfWhatTheOptionRulesDoNotRead) {
  struct Case {
    std::string commandText;  // upper-cased, as commandText is
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"", {}},
      {"/M /S /D ", {}},
      {"/MONO (FG)", {}},  // "/M" anywhere in a word selects monochrome
      {"X/D /S/D ", {}},   // a word that ends in "/D" with a blank after it sets it
      {"/S /D", {NoBlank("/D", "/S /D")}},
      {"/M /S", {NoBlank("/S", "/M /S")}},
      {"/D /S /D", {}},  // "/D " occurs earlier, so the option is read
      {"/S 'A' /D", {NoOption("'A'"), NoBlank("/D", "/S /D")}},  // the hint: the plain form
      {"/X /Q /X", {Unknown("/X"), Unknown("/Q")}},              // once per word
      {"/? /SIZE /", {Unknown("/?"), Unknown("/SIZE"), Unknown("/")}},
      {"/X /S", {Unknown("/X"), NoBlank("/S", "/X /S")}},
      // After "/E" come the excluded drives: nothing there is looked at.
      {"/E C /X /S", {}},
      {"/Q /EXTRA /Z", {Unknown("/Q")}},
      {"/S\t/X ", {Unknown("/S\\x09/X")}},  // a tab is no blank; shown as \x09
      // Every other word that is no option and not in the area list.
      {"FOO /S BAR FOO ", {NoOption("FOO"), NoOption("BAR")}},
      {"( F G ) /M", {}},              // the list's words, blanks and all
      {"(FG)X Y", {NoOption("Y")}},    // a word that holds the list is the list's
      {"(FG /S ", {NoOption("(FG")}},  // no ")": no list
      {"/S  /D ", {}},                 // joined arguments leave empty words
      {"X/D /M", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandText);
    EXPECT_EQ(CommandTextWarnings(c.commandText, ReadRunOptions(c.commandText)), c.warnings);
  }
}

}  // namespace
}  // namespace faprobe
