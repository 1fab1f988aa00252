// The long options of a Linux command line. They are taken out of the
// argument list before the DOS command text is joined, so the option rules
// of the command text never see them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace faprobe {

struct LongOptions {
  bool help = false;      // --help, -h, /?, -?, /h or /H
  bool version = false;   // --version
  bool dryRun = false;    // --dry-run
  bool readOnly = false;  // --read-only
  bool strict = false;    // --strict
  bool noInput = false;   // --no-input
  bool log = false;       // --log
  bool report = false;    // --report=FILE
  std::string reportPath;
  bool audit = false;  // --audit=FILE
  std::string auditPath;
  // --wait-lock=SECONDS: how long a run waits for another run's lock on
  // the board before it gives up (0 to kLongestLockWait; 0: it does not).
  bool waitLock = false;
  int64_t waitLockSeconds = 0;
  // --max-missing=PERCENT: a whole number from 0 to 100; -1 without it.
  int maxMissingPercent = -1;
  // --format=csv or --format=jsonl: how the report and the audit are
  // written (CSV when not given).
  bool format = false;
  bool jsonLines = false;
  std::string formatText;  // as given, for the line of a second one
  // --metrics=FILE: the run's figures for a monitoring system's collector.
  bool metrics = false;
  std::string metricsPath;
  // The first argument that begins with "--" and is none of the above
  // (or --report= or --audit= without a file, --report=- or --audit=-, a
  // second --report=FILE or --audit=FILE, a --max-missing= without a whole
  // percent from 0 to 100, a second --max-missing=PERCENT), or
  // the first word of an argument that looks like an option: a dash ("-",
  // or a dash of Unicode such as an en or em dash) or a run of them, then
  // an ASCII letter (see cli/option_words.h). Empty when there is none.
  std::string refused;
  // The whole argument when `refused` is only a word of it.
  std::string refusedIn;
  // The argument after a refused "--report" or "--audit": the file meant,
  // written after a blank instead of "=" (and after "--max-missing", the
  // percent meant).
  std::string refusedFile;
  bool reportTwice = false;      // `refused` is a second --report=FILE
  bool auditTwice = false;       // `refused` is a second --audit=FILE
  bool waitLockTwice = false;    // `refused` is a second --wait-lock=SECONDS
  bool maxMissingTwice = false;  // `refused` is a second --max-missing=PERCENT
  bool formatTwice = false;      // `refused` is a second --format=
  bool metricsTwice = false;     // `refused` is a second --metrics=FILE
  // Every other argument, in order, byte for byte: what the command text
  // is joined from (argv[0] first, as the program was started).
  std::vector<const char*> remaining;
};

// Splits argv into the long options and the remaining arguments. Only an
// argument that is exactly one of the words counts (or begins with
// "--report=", once); "/?", "-?", "/h" and "/H" are words for the usage
// too. Of the rest, a word that looks like an option (OptionLikeWord) is
// refused, so a mistyped, misplaced or disguised option never lets the run
// go on as though it had not been given: "--HELP", "-n",
// "'/S /D --dry-run'", "\u00A0--dry-run" and "\u2014dry-run" are refused,
// while DOS text such as "/--help", "(A-C)" and "/E -" is not.
//
// `texts` holds each argument as UTF-8 (ArgumentTexts): what the checks
// read, and the files of --report= and --audit=, host paths as the host
// layer takes them. The remaining arguments, the DOS command line, are
// argv's bytes. An argument counts as a long option only when its text and
// its bytes both are the word.
LongOptions ExtractLongOptions(int argc, const char* const* argv,
                               const std::vector<std::string>& texts);
// The same, with argv's bytes as the texts.
LongOptions ExtractLongOptions(int argc, const char* const* argv);

// What --help writes on standard output.
std::string UsageText();
// The usage for a host whose way to give a program an endless input is
// `endlessInput` ("</dev/zero"; empty where there is none).
std::string UsageTextFor(std::string_view endlessInput);
// What --version writes on standard output.
std::string VersionText();
// The line on standard error for a refused argument (or a refused word
// inside the argument `inArgument`), with its hint.
std::string RefusedOptionText(const std::string& argument, const std::string& inArgument = {},
                              const std::string& file = {});
// The line for a second --report=FILE `argument` after --report=reportPath.
std::string SecondReportText(const std::string& reportPath, const std::string& argument);
// The line for a second --wait-lock=SECONDS `argument` after one of
// `seconds`.
std::string SecondWaitLockText(int64_t seconds, const std::string& argument);

// The line on standard error for --log while standard output is a
// terminal, which the log form is not for.
std::string LogOnTerminalText();

// For --help, --version and a refused argument (or one FILE named for both
// --report= and --audit=, or --log with standard output a terminal):
// writes the usage, the version or the refusal and gives the exit code,
// before anything is read or written. Gives nothing when the run is to go
// on. A usage or version that standard output does not take is an error:
// its line on standard error, exit code 255.
std::optional<int> AnswerWithoutRunning(const LongOptions& options);

// The exit code of a refused argument (the usual code of a usage error).
inline constexpr int kExitUsage = 64;

}  // namespace faprobe
