#include "cli/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_text.h"
#include "texts/banner.h"

namespace faprobe {
namespace {

LongOptions Extract(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv{"faprobe"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return ExtractLongOptions(static_cast<int>(argv.size()), argv.data());
}

// The command text joined from what is left.
std::string CommandTextLeft(const LongOptions& options) {
  return CommandTextFromArguments(static_cast<int>(options.remaining.size()),
                                  options.remaining.data());
}

TEST(LongOptionsTest, ExactWordsAreTakenOutBeforeTheCommandTextIsJoined) {
  const LongOptions options = Extract({"/S", "--dry-run", "--strict", "(fg)", "--report=out.csv",
                                       "/D", "--no-input", "--audit=a.csv", ""});
  EXPECT_TRUE(options.dryRun);
  EXPECT_TRUE(options.strict);
  EXPECT_TRUE(options.noInput);
  EXPECT_TRUE(options.report);
  EXPECT_EQ(options.reportPath, "out.csv");
  EXPECT_TRUE(options.audit);
  EXPECT_EQ(options.auditPath, "a.csv");
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
  EXPECT_EQ(options.refused, "");
  // The empty last argument still gives /D its blank.
  EXPECT_EQ(CommandTextLeft(options), "/S (FG) /D ");
}

TEST(LongOptionsTest, OnlyTheExactWordsCount) {
  struct Case {
    std::vector<const char*> arguments;
    bool help, version;
    std::string refused;
    std::string commandText;
  };
  const Case cases[] = {
      {{"-h"}, true, false, "", ""},
      {{"--help", "/M"}, true, false, "", "/M"},
      {{"--version"}, false, true, "", ""},
      // The help words of DOS and Windows, each an argument of its own.
      {{"/?"}, true, false, "", ""},
      {{"-?"}, true, false, "", ""},
      {{"/h"}, true, false, "", ""},
      {{"/H", "/M"}, true, false, "", "/M"},
      {{"/??", "/S /?", "/?/M"}, false, false, "", "/?? /S /? /?/M"},
      // Other spellings that do not begin with a dash are DOS text.
      {{"/--help", "x--help", "x-H"}, false, false, "", "/--HELP X--HELP X-H"},
      {{"--HELP"}, false, false, "--HELP", ""},
      {{"--bogus", "--other", "/M"}, false, false, "--bogus", "/M"},
      {{"--"}, false, false, "--", ""},
      {{"--report"}, false, false, "--report", ""},
      {{"--report="}, false, false, "--report=", ""},
      {{"--audit"}, false, false, "--audit", ""},
      {{"--audit="}, false, false, "--audit=", ""},
      {{"--dry-run=yes"}, false, false, "--dry-run=yes", ""},
      {{"--No-Input"}, false, false, "--No-Input", ""},
      {{"--noinput", "--no-input"}, false, false, "--noinput", ""},
  };
  for (const Case& c : cases) {
    const LongOptions options = Extract(c.arguments);
    SCOPED_TRACE(c.commandText);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.refused, c.refused);
    EXPECT_EQ(CommandTextLeft(options), c.commandText);
  }
}

// A word of an argument that looks like an option is refused, so that an
// option given in the wrong place, with the wrong dash or from another
// program's habits never lets the run go on as though it had not been
// given; DOS text with dashes in it is no such word.
TEST(LongOptionsTest, WordsThatLookLikeOptionsAreRefusedWhereverTheyStand) {
  struct Case {
    std::vector<const char*> arguments;
    std::string refused;
    std::string refusedIn;
  };
  const Case cases[] = {
      {{"/S /D --dry-run"}, "--dry-run", "/S /D --dry-run"},
      {{"/M\t--strict /S"}, "--strict", "/M\t--strict /S"},
      {{"/S", "-n"}, "-n", ""},
      {{"-v", "/M"}, "-v", ""},
      {{"-H"}, "-H", ""},
      {{"/S -help"}, "-help", "/S -help"},
      {{"\xE2\x80\x94"
        "dry-run"},
       "\xE2\x80\x94"
       "dry-run",
       ""},  // em dash
      {{"/S \xE2\x80\x93\xE2\x80\x93strict"},
       "\xE2\x80\x93\xE2\x80\x93strict",
       "/S \xE2\x80\x93\xE2\x80\x93strict"},     // two en dashes
      {{"\xE2\x88\x92n"}, "\xE2\x88\x92n", ""},  // minus sign
      {{"-n", "--bogus"}, "-n", ""},             // the first one
      // DOS text with dashes in it.
      {{"(A-C)", "/E -"}, "", ""},
      {{"/S", "/E", "-", "-5", "--"}, "--", ""},
      {{"/E D-E", "x\xE2\x80\x94y", "\xE2\x80\x94"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const LongOptions options = Extract(c.arguments);
    EXPECT_EQ(options.refused, c.refused);
    EXPECT_EQ(options.refusedIn, c.refusedIn);
    EXPECT_EQ(AnswerWithoutRunning(options).has_value(), !c.refused.empty());
  }
}

// On Windows the texts come from the wide command line and argv from the
// code page: the checks read the texts, and the run keeps argv's bytes.
TEST(LongOptionsTest, TheChecksReadTheTextsAndTheRunKeepsTheBytes) {
  struct Case {
    std::vector<const char*> bytes;
    std::vector<std::string> texts;
    std::string refused;
    bool dryRun;
  };
  const Case cases[] = {
      // An em dash is 0x97 in code page 1252.
      {{"\x97"
        "dry-run"},
       {"\xE2\x80\x94"
        "dry-run"},
       "\xE2\x80\x94"
       "dry-run",
       false},
      // A hyphen that the code page wrote as "-" makes no option.
      {{"--dry-run"}, {"\xE2\x80\x90-dry-run"}, "\xE2\x80\x90-dry-run", false},
      // A zero-width space that the code page wrote as "?".
      {{"/S ?--dry-run"}, {"/S \xE2\x80\x8B--dry-run"}, "--dry-run", false},
      {{"/S", "--dry-run"}, {"/S", "--dry-run"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.front());
    std::vector<const char*> argv{"faprobe"};
    argv.insert(argv.end(), c.bytes.begin(), c.bytes.end());
    std::vector<std::string> texts{"faprobe"};
    texts.insert(texts.end(), c.texts.begin(), c.texts.end());
    const LongOptions options =
        ExtractLongOptions(static_cast<int>(argv.size()), argv.data(), texts);
    EXPECT_EQ(options.refused, c.refused);
    EXPECT_EQ(options.dryRun, c.dryRun);
  }
  const std::vector<const char*> argv{"faprobe", "--report=na\xEFve.csv", "x\x97y", "/S "};
  const LongOptions options = ExtractLongOptions(
      4, argv.data(), {"faprobe", "--report=na\xC3\xAFve.csv", "x\xE2\x80\x94y", "/S "});
  EXPECT_EQ(options.refused, "");
  // The report's file is a host path: the characters typed; the DOS text
  // stays argv's bytes.
  EXPECT_EQ(options.reportPath, "na\xC3\xAFve.csv");
  EXPECT_EQ(options.remaining, (std::vector<const char*>{argv[0], argv[2], argv[3]}));
  // Texts that are not one for each argument are not read.
  EXPECT_EQ(ExtractLongOptions(2, argv.data(), {"faprobe"}).reportPath, "na\xEFve.csv");
}

TEST(LongOptionsTest, ARefusedWordIsNamedWithWhatToDo) {
  EXPECT_EQ(RefusedOptionText("--dry-run", "/S /D --dry-run"),
            "faprobe: give --dry-run as its own argument, not inside '/S /D --dry-run'; see "
            "faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("--report=x.csv", "/S --report=x.csv"),
            "faprobe: give --report=x.csv as its own argument, not inside '/S --report=x.csv'; "
            "see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("--no-input", "/M --no-input"),
            "faprobe: give --no-input as its own argument, not inside '/M --no-input'; see "
            "faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("\xE2\x80\x94"
                              "no-input"),
            "faprobe: unknown option '\xE2\x80\x94"
            "no-input': it begins with a dash that is not "
            "'-'; type it as --no-input; see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("-n"), "faprobe: unknown option '-n'; see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("-q", "/S -q"), "faprobe: unknown option '-q'; see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("\xE2\x80\x94"
                              "dry-run"),
            "faprobe: unknown option '\xE2\x80\x94"
            "dry-run': it begins with a dash that is not "
            "'-'; type it as --dry-run; see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("\xE2\x80\x93\xE2\x80\x93"
                              "strict"),
            "faprobe: unknown option '\xE2\x80\x93\xE2\x80\x93"
            "strict': it begins with a "
            "dash that is not '-'; type it as --strict; see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("\xE2\x81\x83"
                              "dry-run"),
            "faprobe: unknown option '\xE2\x81\x83"
            "dry-run': it begins with a dash that is not "
            "'-'; type it as --dry-run; see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("--dry\xE2\x80\x90run"),
            "faprobe: unknown option '--dry\xE2\x80\x90run': it holds a dash that is not "
            "'-'; type it as --dry-run; see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("\xE2\x80\x94n"),
            "faprobe: unknown option '\xE2\x80\x94n': it begins with a dash that is not '-'; see "
            "faprobe --help\n");
}

TEST(LongOptionsTest, ReportPathIsKeptByteForByteAndASecondReportOrADashIsRefused) {
  const LongOptions one = Extract({"/M", "--report=Dir/A b\xE9.csv"});
  EXPECT_EQ(one.reportPath, "Dir/A b\xE9.csv");
  EXPECT_EQ(one.refused, "");
  const LongOptions two = Extract({"--report=first.csv", "--report=Dir/A b\xE9.csv"});
  EXPECT_EQ(two.refused, "--report=Dir/A b\xE9.csv");
  EXPECT_TRUE(two.reportTwice);
  EXPECT_EQ(SecondReportText(two.reportPath, two.refused),
            "faprobe: one report only: --report=first.csv was given, and then "
            "'--report=Dir/A b\\xE9.csv'; see faprobe --help\n");
  const LongOptions dash = Extract({"--report=-"});
  EXPECT_FALSE(dash.report);
  EXPECT_EQ(dash.refused, "--report=-");
  EXPECT_FALSE(dash.reportTwice);
  EXPECT_EQ(RefusedOptionText(dash.refused),
            "faprobe: --report=- is refused: the report is written to a named file, as in "
            "--report=check.csv (for a pipe, a FIFO made by mkfifo); see faprobe --help\n");
}

// --wait-lock=SECONDS takes a whole number of seconds up to a day, once;
// anything else is refused with the form to write.
TEST(LongOptionsTest, WaitLockTakesWholeSecondsAndRefusesTheRest) {
  struct Case {
    std::vector<const char*> arguments;
    bool waitLock;
    int64_t seconds;
    std::string refused;  // empty: taken
    std::string line;     // the refusal's line
  };
  const std::string help = "; see faprobe --help\n";
  const std::string form =
      "faprobe: --wait-lock= takes a whole number of seconds from 0 to 86400, as in "
      "--wait-lock=600";
  const Case cases[] = {
      {{"--wait-lock=600", "/M"}, true, 600, "", ""},
      {{"--wait-lock=0"}, true, 0, "", ""},
      {{"--wait-lock=86400"}, true, 86400, "", ""},
      {{"--wait-lock=007"}, true, 7, "", ""},
      {{"--wait-lock=86401"}, false, 0, "--wait-lock=86401", form + ", not '86401'" + help},
      {{"--wait-lock=9999999999"},
       false,
       0,
       "--wait-lock=9999999999",
       form + ", not '9999999999'" + help},
      {{"--wait-lock=-1"}, false, 0, "--wait-lock=-1", form + ", not '-1'" + help},
      {{"--wait-lock=1.5"}, false, 0, "--wait-lock=1.5", form + ", not '1.5'" + help},
      {{"--wait-lock=10s"}, false, 0, "--wait-lock=10s", form + ", not '10s'" + help},
      {{"--wait-lock="}, false, 0, "--wait-lock=", form + help},
      {{"--wait-lock", "30"},
       false,
       0,
       "--wait-lock",
       "faprobe: --wait-lock takes its seconds after an equals sign, with no blank: write "
       "--wait-lock=30" +
           help},
      {{"--wait-lock", "--strict"},
       false,
       0,
       "--wait-lock",
       "faprobe: --wait-lock takes its seconds after an equals sign, with no blank: write "
       "--wait-lock=SECONDS" +
           help},
      {{"--wait-lock=5", "--wait-lock=9"},
       true,
       5,
       "--wait-lock=9",
       "faprobe: --wait-lock is given twice (--wait-lock=5, then --wait-lock=9): give it "
       "once" +
           help},
      {{"\xE2\x80\x94wait-lock=5"},
       false,
       0,
       "\xE2\x80\x94wait-lock=5",
       "faprobe: unknown option '\xE2\x80\x94wait-lock=5': it begins with a dash that is not "
       "'-'; type it as --wait-lock=5" +
           help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const LongOptions options = Extract(c.arguments);
    EXPECT_EQ(options.waitLock, c.waitLock);
    EXPECT_EQ(options.waitLockSeconds, c.seconds);
    EXPECT_EQ(options.refused, c.refused);
    if (c.refused.empty()) continue;
    const std::string line =
        options.waitLockTwice
            ? SecondWaitLockText(options.waitLockSeconds, options.refused)
            : RefusedOptionText(options.refused, options.refusedIn, options.refusedFile);
    EXPECT_EQ(line, c.line);
  }
}

// PERCENT is a whole number from 0 to 100 in decimal digits, its bounds
// and leading zeros included; the option is taken out of the command text.
TEST(LongOptionsTest, MaxMissingTakesAWholePercentFrom0To100) {
  struct Case {
    const char* argument;
    int percent;  // -1: refused
  };
  const Case cases[] = {
      {"--max-missing=0", 0},    {"--max-missing=100", 100}, {"--max-missing=007", 7},
      {"--max-missing=101", -1}, {"--max-missing=1000", -1}, {"--max-missing=+5", -1},
      {"--max-missing= 5", -1},  {"--max-missing=5 ", -1},   {"--max-missing=0x10", -1},
      {"--max-missing=", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const LongOptions options = Extract({"/S", c.argument, "/D", ""});
    EXPECT_EQ(options.maxMissingPercent, c.percent);
    EXPECT_EQ(options.refused, c.percent < 0 ? c.argument : "");
    EXPECT_EQ(CommandTextLeft(options), "/S /D ");
  }
  EXPECT_EQ(Extract({"/S"}).maxMissingPercent, -1);
}

TEST(LongOptionsTest, UsageNamesEveryOptionTheDrivesEscapeAndTheManual) {
  const std::string usage = UsageText();
  for (const char* word : {"/M",
                           "'/S '",
                           "'/D '",
                           "/E",
                           "(areas)",
                           "--help",
                           "-h,",
                           "/?",
                           "--version",
                           "--dry-run",
                           "--report=FILE",
                           "--audit=FILE",
                           "--max-missing=PERCENT",
                           "--strict",
                           "--no-input",
                           "--wait-lock=SECONDS",
                           "FAPROBE_DRIVE_X",
                           "ESC",
                           "NO_COLOR",
                           "FAPROBE_LOOKAHEAD",
                           "man faprobe"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
  // How to run without a terminal: the option, and the host's endless
  // input only where there is one.
  EXPECT_NE(usage.find("Without a\nterminal, give --no-input"), std::string::npos);
#ifdef _WIN32
  EXPECT_EQ(usage.find("/dev/zero"), std::string::npos);
#else
  EXPECT_NE(usage.find("(or the key polls </dev/zero)"), std::string::npos);
#endif
  EXPECT_EQ(UsageTextFor("").find("/dev/zero"), std::string::npos);
  EXPECT_NE(UsageTextFor("").find("terminal, give --no-input, or the run stops at the first key "
                                  "poll.\n"),
            std::string::npos);
  for (const char c : usage) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
  }
  EXPECT_EQ(usage.back(), '\n');
}

TEST(LongOptionsTest, VersionAndRefusalTexts) {
  // The same version as the banner shows, from the same one place.
  const std::string version = VersionText();
  ASSERT_TRUE(version.starts_with("faprobe ") && version.ends_with("\n")) << version;
  const std::string number = version.substr(8, version.size() - 9);
  EXPECT_FALSE(number.empty());
  EXPECT_NE(BannerLines()[0].find("FAPROBE v" + number + "  "), std::string::npos);
  EXPECT_EQ(RefusedOptionText("--bogus"),
            "faprobe: unknown option '--bogus'; see faprobe --help\n");
  // A refused argument never carries a control byte to the terminal.
  EXPECT_EQ(RefusedOptionText("--\x1b[2J"),
            "faprobe: unknown option '--\\x1B[2J'; see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("--report="),
            "faprobe: --report= needs a file name, as in --report=check.csv; see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("--audit="),
            "faprobe: --audit= needs a file name, as in --audit=audit.csv; see faprobe --help\n");
  EXPECT_EQ(RefusedOptionText("--audit=x.csv", "/S --audit=x.csv"),
            "faprobe: give --audit=x.csv as its own argument, not inside '/S --audit=x.csv'; "
            "see faprobe --help\n");
}

}  // namespace
}  // namespace faprobe
