/*
 * Checks how command text becomes options and how options become colours. One table feeds
 * ReadRunOptions texts that are already upper-cased and compares the four fields of the result;
 * the second test passes such a result on to ColorSchemeFor, so the two steps are checked as a run
 * chains them.
 */
#include "cli/run_options.h"

#include <gtest/gtest.h>

#include <string>

namespace faprobe {
namespace {

TEST(ReadRunOptionsTest, FindsEachOptionBySubstringSearch) {
  struct Case {
    std::string commandText;  // already upper-cased, as commandText is
    bool monochrome;
    std::string excludedDrives;
    bool showSize;
    bool stampDate;
  };
  // Each search covers the whole text, so an option after "/E" counts twice: "/E CD /S " excludes
  // "CD /S" and also sets showSize, its closing blank being trimmed only from the excluded set.
  const Case cases[] = {
      {"", false, "", false, false},
      {"/M /S /D", true, "", true, false},  // "/D" last on the line has no blank
      {"/M /S /D ", true, "", true, true},
      {"/S", false, "", false, false},
      {"/E CD /S ", false, "CD /S", true, false},  // the whole rest of the line
      {"/E C (FG)", false, "C (FG)", false, false},
      {"/MONO", true, "", false, false},
      {"/EXTRA", false, "XTRA", false, false},
      {"/E C /E D", false, "C /E D", false, false},  // only the first "/E" counts
      {"/E   ", false, "", false, false},
      {"/E\tC ", false, "\tC", false, false},  // a tab is no blank
      {"X/D Y/S Z", false, "", true, true},
      {"/M/E D/S ", true, "D/S", true, false},
  };
  // The text is streamed into each check so that a failure names its row.
  for (const Case& c : cases) {
    const RunOptions options = ReadRunOptions(c.commandText);
    EXPECT_EQ(options.monochrome, c.monochrome) << c.commandText;
    EXPECT_EQ(options.excludedDrives, c.excludedDrives) << c.commandText;
    EXPECT_EQ(options.showSize, c.showSize) << c.commandText;
    EXPECT_EQ(options.stampDate, c.stampDate) << c.commandText;
  }
}

TEST(ReadRunOptionsTest, MonochromeMakesEveryRoleColourSeven) {
  // "/S " leaves monochrome false, so the defaults of ColorScheme come through.
  const ColorScheme colour = ColorSchemeFor(ReadRunOptions("/S "));
  EXPECT_EQ(colour.colorMain, 15);
  EXPECT_EQ(colour.colorNotice, 14);
  EXPECT_EQ(colour.colorFound, 10);
  EXPECT_EQ(colour.colorAlert, 12);
  EXPECT_EQ(colour.colorLabel, 11);

  const ColorScheme mono = ColorSchemeFor(ReadRunOptions("/M"));
  for (const int role :
       {mono.colorMain, mono.colorNotice, mono.colorFound, mono.colorAlert, mono.colorLabel}) {
    EXPECT_EQ(role, 7);
  }
}

}  // namespace
}  // namespace faprobe
