// Whole runs with the long options that answer without running: help,
// version and a refused argument read and write nothing of the board.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/expected_output.h"
#include "support/option_word_cases.h"

namespace faprobe::test {
namespace {

// A board whose DATABASE.CFG is missing: any run that went as far as the
// scan would create it.
struct UntouchedBoard : AreaBoard {
  UntouchedBoard() {
    Write({{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP"}}});
    PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
    fs::remove(bbs / "DATABASE.CFG");
  }
};

TEST(LongOptionsRunTest, HelpAndVersionAnswerAndTouchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string outputStart;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: faprobe "},
      {{"-h"}, "Usage: faprobe "},
      {{"/S", "--help", "/D", ""}, "Usage: faprobe "},
      // The help words of DOS and Windows.
      {{"/?"}, "Usage: faprobe "},
      {{"-?"}, "Usage: faprobe "},
      {{"/h"}, "Usage: faprobe "},
      {{"/M", "/H"}, "Usage: faprobe "},
      {{"--version"}, "faprobe 6.10b\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    UntouchedBoard board;
    const auto before = board.Files();
    const ProgramRun run = board.Run(c.arguments, NoEscapeKeys());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.starts_with(c.outputStart)) << run.output;
    EXPECT_EQ(run.output.find("FAPROBE v"), std::string::npos);  // no banner: no run
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(board.Files(), before);
  }
}

TEST(LongOptionsRunTest, HelpNamesTheOptionsTheDrivesAndTheManual) {
  UntouchedBoard board;
  const std::string usage = board.Run({"--help"}, "").output;
  for (const char* word : {"/M", "/E", "--dry-run", "--report=FILE", "--strict", "--version",
                           "FAPROBE_DRIVE_X", "ESC", "man faprobe"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
}

// An argument or word that looks like an option is refused before
// anything is read or written, with one line that points to --help; so is
// "--report FILE" (a blank for the "="), which would make FILE DOS text
// and the run go on without its report, with the form to write.
TEST(LongOptionsRunTest, AnArgumentOrWordThatLooksLikeAnOptionIsRefusedBeforeAnythingHappens) {
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;  // the line, where the case gives it
  };
  const Case cases[] = {
      {{"--bogus"}, ""},
      {{"/M", "--HELP"}, ""},
      {{"--report"},
       "faprobe: --report takes its file after an equals sign, with no blank: write "
       "--report=FILE; see faprobe --help\n"},
      {{"--report="}, ""},
      {{"--help", "--dry-run=yes"}, ""},
      {{"--"}, ""},
      {{"/S /D --dry-run"}, ""},
      {{"\xE2\x80\x94"
        "dry-run"},
       ""},
      {{"-n"}, ""},
      {{"/S", "-v"}, ""},
      {{"--report", "check.csv"},
       "faprobe: --report takes its file after an equals sign, with no blank: write "
       "--report=check.csv; see faprobe --help\n"},
      {{"/S ", "--report", "out/r\x1b.csv", "--strict"},
       "faprobe: --report takes its file after an equals sign, with no blank: write "
       "--report=out/r\\x1B.csv; see faprobe --help\n"},
      {{"--audit", "--strict"},
       "faprobe: --audit takes its file after an equals sign, with no blank: write "
       "--audit=FILE; see faprobe --help\n"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& argument : c.arguments) words += "[" + argument + "]";
    SCOPED_TRACE(words);
    UntouchedBoard board;
    const ProgramRun run = board.RunRefused(c.arguments, 64);
    EXPECT_TRUE(run.errors.starts_with("faprobe: ")) << run.errors;
    EXPECT_NE(run.errors.find("faprobe --help"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
    if (!c.errors.empty()) {
      EXPECT_EQ(run.errors, c.errors);
    }
  }
}

// The table of disguised options and DOS text (tests/support/
// option_word_cases.txt), as whole runs: a disguised option ends the run
// with 64 and its one line before anything is read or written; DOS text
// runs the scan.
TEST(LongOptionsRunTest, DisguisedOptionsTouchNothingAndDosTextRuns) {
  const std::vector<OptionWordCase> cases = OptionWordCases();
  ASSERT_GT(cases.size(), 40u);
  for (const OptionWordCase& c : cases) {
    SCOPED_TRACE(c.line);
    UntouchedBoard board;
    const auto before = board.Files();
    const ProgramRun run = board.Run(c.arguments, NoEscapeKeys());
    if (c.refused.empty()) {
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_NE(run.output.find("FAPROBE v"), std::string::npos) << run.output;
      EXPECT_NE(board.Files(), before);
      continue;
    }
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.errors.starts_with("faprobe: ")) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
    EXPECT_EQ(board.Files(), before);
  }
}

TEST(LongOptionsRunTest, OtherSpellingsStayTextOfTheDosCommandLine) {
  // "/--help", "(A-C)" and "/E -" hold dashes but no word that begins with
  // one and a letter: the run goes on, and they are text that matches no
  // DOS option ("-" is no drive of the area); "/--help" and the list that
  // the groups override are warned of.
  AreaBoard board;
  board.Write({{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP"}}});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  const ProgramRun run = board.Run({"/--help", "(A-C)", "/E -"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(WithElapsedMasked(run.output),
            RunStart("A") + WorkingLine("Utilities") +
                FoundLine("C:\\FILES\\UTILS\\TOOL.ZIP", std::nullopt, "") + Summary(1, 1, 1, 0));
  EXPECT_EQ(run.errors,
            "faprobe: warning: /--HELP is no option and does nothing; the options are /M, /E, "
            "'/S ' and '/D ' (see faprobe --help)\n"
            "faprobe: warning: the area list (A-C) on the command line is not used: DBGROUP.CFG "
            "lists file-area groups, and they choose the areas A\n");
}

}  // namespace
}  // namespace faprobe::test
