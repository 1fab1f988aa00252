#include "cli/long_options.h"

#include <string_view>

#include "base/version.h"
#include "base/visible_text.h"
#include "cli/option_words.h"
#include "cli/run_lock.h"
#include "console/program_end.h"
#include "console/redirected_output.h"
#include "host/host_error.h"
#include "terminal/standard_streams.h"
#include "texts/ending_notice.h"

namespace faprobe {

namespace {

constexpr std::string_view kReportPrefix = "--report=";
constexpr std::string_view kReportDash = "--report=-";
constexpr std::string_view kAuditPrefix = "--audit=";
constexpr std::string_view kAuditDash = "--audit=-";
// The options that take a file, written without their "=".
constexpr std::string_view kReportWord = "--report";
constexpr std::string_view kAuditWord = "--audit";
// --wait-lock=SECONDS, and the word written without its "=".
constexpr std::string_view kWaitLockPrefix = "--wait-lock=";
constexpr std::string_view kWaitLockWord = "--wait-lock";
// The option that takes a percent, with and without its "=".
constexpr std::string_view kMaxMissingPrefix = "--max-missing=";
constexpr std::string_view kMaxMissingWord = "--max-missing";
// The format of the report and the audit.
constexpr std::string_view kFormatPrefix = "--format=";
constexpr std::string_view kFormatWord = "--format";
// The metrics file.
constexpr std::string_view kMetricsPrefix = "--metrics=";
constexpr std::string_view kMetricsDash = "--metrics=-";
constexpr std::string_view kMetricsWord = "--metrics";
// The line for a second FILE of an option that takes one: `kind` is
// "report" or "audit", `path` the first one's file.
std::string OneFileOnlyText(std::string_view kind, const std::string& path,
                            const std::string& argument) {
  std::string text = "faprobe: one " + std::string(kind) + " only: --" + std::string(kind) + "=";
  AppendVisibleHostText(path, text);
  text += " was given, and then '";
  AppendVisibleHostText(argument, text);
  text += "'; see faprobe --help\n";
  return text;
}

// The words that ask for the usage: the long option, its short form and
// the help words of DOS and Windows.
constexpr std::string_view kHelpWords[] = {"--help", "-h", "/?", "-?", "/h", "/H"};

// Whether an argument is exactly `word`, as text and as the bytes the run
// keeps alike (the words are ASCII, the same in every code page), so that
// a character that the code page turned into a "-" never makes one.
bool IsExactly(std::string_view text, std::string_view bytes, std::string_view word) {
  return text == word && bytes == word;
}

bool IsHelpWord(std::string_view text, std::string_view bytes) {
  for (const std::string_view word : kHelpWords) {
    if (IsExactly(text, bytes, word)) return true;
  }
  return false;
}

// Whether an argument is `prefix` ("--report=" or "--audit=") and a file,
// as text and as bytes alike.
bool HasFileAfter(std::string_view text, std::string_view bytes, std::string_view prefix) {
  return text.starts_with(prefix) && bytes.starts_with(prefix) && text.size() > prefix.size() &&
         bytes.size() > prefix.size();
}

// Where an option that takes a file keeps what it was given.
struct FileOption {
  bool& given;
  std::string& path;
  bool& twice;  // the refused argument is a second one
};

// Takes the file of `prefix` FILE, or refuses "-" (no file) and a second
// one. The path is the argument's text, the characters typed, which is
// how the host layer takes a host path (on POSIX the argument's bytes).
void TakeFileOption(std::string_view text, std::string_view prefix, FileOption option,
                    LongOptions& options) {
  const bool dash = text.size() == prefix.size() + 1 && text.back() == '-';
  if (dash || option.given) {
    if (options.refused.empty()) {
      options.refused = std::string(text);
      option.twice = !dash;
    }
    return;
  }
  option.given = true;
  option.path = std::string(text.substr(prefix.size()));
}

// The seconds of --wait-lock=SECONDS: digits only, up to kLongestLockWait.
bool ParseWaitSeconds(std::string_view digits, int64_t& seconds) {
  if (digits.empty() || digits.size() > 6) return false;
  seconds = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return false;
    seconds = seconds * 10 + (digit - '0');
  }
  return seconds <= kLongestLockWait;
}

// Takes the seconds of --wait-lock=SECONDS, or refuses a value that is no
// such number, and a second one.
void TakeWaitLock(std::string_view text, LongOptions& options) {
  int64_t seconds = 0;
  const bool valid = ParseWaitSeconds(text.substr(kWaitLockPrefix.size()), seconds);
  if (!valid || options.waitLock) {
    if (options.refused.empty()) {
      options.refused = std::string(text);
      options.waitLockTwice = valid;
    }
    return;
  }
  options.waitLock = true;
  options.waitLockSeconds = seconds;
}

// The percent of --max-missing=PERCENT: a whole number from 0 to 100 in
// decimal digits (leading zeros allowed), or -1 for any other text.
int PercentOf(std::string_view text) {
  if (text.empty()) return -1;
  int percent = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    percent = percent * 10 + (c - '0');
    if (percent > 100) return -1;
  }
  return percent;
}

// --max-missing=PERCENT: taken once; a text that is no percent, or a
// second one, is refused.
void TakeMaxMissing(std::string_view argument, LongOptions& options) {
  const int percent = PercentOf(argument.substr(kMaxMissingPrefix.size()));
  if (percent >= 0 && options.maxMissingPercent < 0) {
    options.maxMissingPercent = percent;
  } else if (options.refused.empty()) {
    options.refused = std::string(argument);
    options.maxMissingTwice = percent >= 0;
  }
}

// Takes --format=csv or --format=jsonl; any other value, or a second
// --format=, is refused.
void TakeFormatOption(std::string_view text, LongOptions& options) {
  const std::string_view value = text.substr(kFormatPrefix.size());
  if ((value != "csv" && value != "jsonl") || options.format) {
    if (options.refused.empty()) {
      options.refused = std::string(text);
      options.formatTwice = options.format && (value == "csv" || value == "jsonl");
    }
    return;
  }
  options.format = true;
  options.jsonLines = value == "jsonl";
  options.formatText = std::string(text);
}

// Whether an argument that takes a value ("--report" and the like) was
// written with its value after a blank.
bool TakesAValue(std::string_view text) {
  return text == kReportWord || text == kAuditWord || text == kMetricsWord || text == kFormatWord ||
         text == kWaitLockWord || text == kMaxMissingWord;
}

bool IsLongOption(std::string_view word) {
  return word == "--help" || word == "-h" || word == "--version" || word == "--dry-run" ||
         word == "--read-only" || word == "--strict" || word == "--no-input" || word == "--log" ||
         word == "--format=csv" || word == "--format=jsonl" ||
         (word.starts_with(kReportPrefix) && word.size() > kReportPrefix.size()) ||
         (word.starts_with(kAuditPrefix) && word.size() > kAuditPrefix.size()) ||
         (word.starts_with(kMetricsPrefix) && word.size() > kMetricsPrefix.size()) ||
         (word.starts_with(kWaitLockPrefix) && word.size() > kWaitLockPrefix.size()) ||
         (word.starts_with(kMaxMissingPrefix) &&
          PercentOf(word.substr(kMaxMissingPrefix.size())) >= 0);
}

// Writes the usage or the version. A write that fails is told on standard
// error as any failed write of standard output during a run is
// ("faprobe: Disk full: standard output: No space left on device"), and
// ends as such a run does, so a script never takes a usage it did not get
// for one it did.
int AnswerOnStandardOutput(std::string_view text) {
  const int err = WriteAllBytes(kStandardOutput, text);
  if (err == 0) return 0;
  ErrorConcern concern;
  concern.facts.hostPath = kStandardOutputName;
  concern.hostError = err;
  (void)WriteAllBytes(kStandardError, ErrorNotice(ErrorNumberForHostError(err), concern));
  return kExitError;
}

// Without a keyboard, --no-input; the host's endless input is the older way.
std::string UnattendedUsage(std::string_view endlessInput) {
  if (endlessInput.empty()) {
    return "terminal, give --no-input, or the run stops at the first key poll.\n";
  }
  return "terminal, give --no-input (or the key polls " + std::string(endlessInput) +
         "), or the run stops at\nthe first key poll.\n";
}

}  // namespace

LongOptions ExtractLongOptions(int argc, const char* const* argv,
                               const std::vector<std::string>& texts) {
  if (texts.size() != static_cast<std::size_t>(argc)) return ExtractLongOptions(argc, argv);
  LongOptions options;
  if (argc > 0) options.remaining.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string_view text = texts[static_cast<std::size_t>(i)];
    const std::string_view bytes = argv[i];
    if (IsHelpWord(text, bytes)) {
      options.help = true;
    } else if (IsExactly(text, bytes, "--version")) {
      options.version = true;
    } else if (IsExactly(text, bytes, "--dry-run")) {
      options.dryRun = true;
    } else if (IsExactly(text, bytes, "--read-only")) {
      options.readOnly = true;
    } else if (IsExactly(text, bytes, "--strict")) {
      options.strict = true;
    } else if (IsExactly(text, bytes, "--no-input")) {
      options.noInput = true;
    } else if (IsExactly(text, bytes, "--log")) {
      options.log = true;
    } else if (HasFileAfter(text, bytes, kReportPrefix)) {
      // "-" names no standard handle here, and a second report is a
      // mistake, not a choice between two files.
      TakeFileOption(text, kReportPrefix, {options.report, options.reportPath, options.reportTwice},
                     options);
    } else if (HasFileAfter(text, bytes, kAuditPrefix)) {
      // As for the report: "-" is no file, and one audit is all there is.
      TakeFileOption(text, kAuditPrefix, {options.audit, options.auditPath, options.auditTwice},
                     options);
    } else if (HasFileAfter(text, bytes, kMetricsPrefix)) {
      // As for the report: "-" is no file, and one metrics file is all.
      TakeFileOption(text, kMetricsPrefix,
                     {options.metrics, options.metricsPath, options.metricsTwice}, options);
    } else if (text.starts_with(kFormatPrefix) && bytes == text) {
      TakeFormatOption(text, options);
    } else if (HasFileAfter(text, bytes, kWaitLockPrefix)) {
      TakeWaitLock(text, options);
    } else if (text.starts_with(kMaxMissingPrefix) && text == bytes) {
      TakeMaxMissing(text, options);
    } else if (text.starts_with("--") || bytes.starts_with("--")) {
      if (options.refused.empty()) {
        options.refused = std::string(text);
        // "--report FILE": the file comes as the next argument (and the
        // seconds of "--wait-lock 600", the percent of "--max-missing 50").
        if (TakesAValue(text) && i + 1 < argc) {
          options.refusedFile = texts[static_cast<std::size_t>(i) + 1];
        }
      }
    } else {
      const std::string_view word = OptionLikeWord(text);
      if (!word.empty() && options.refused.empty()) {
        options.refused = std::string(word);
        if (word.size() != text.size()) options.refusedIn = std::string(text);
      }
      options.remaining.push_back(argv[i]);
    }
  }
  return options;
}

LongOptions ExtractLongOptions(int argc, const char* const* argv) {
  return ExtractLongOptions(argc, argv, std::vector<std::string>(argv, argv + argc));
}

namespace {

// The line for a second --format=: `first` the one given before.
std::string SecondFormatText(const std::string& first, const std::string& argument) {
  std::string text = "faprobe: one format only: " + first + " was given, and then '";
  AppendVisibleHostText(argument, text);
  text += "'; see faprobe --help\n";
  return text;
}

// The line for a metrics file named as the report's or the audit's file,
// or an empty text.
std::string SameMetricsFileText(const LongOptions& options) {
  if (!options.metrics) return {};
  std::string_view other;
  if (options.report && options.reportPath == options.metricsPath) other = "--report=";
  if (options.audit && options.auditPath == options.metricsPath) other = "--audit=";
  if (other.empty()) return {};
  std::string text = "faprobe: " + std::string(other);
  AppendVisibleHostText(options.metricsPath, text);
  text += " and --metrics=";
  AppendVisibleHostText(options.metricsPath, text);
  text += " name the same file: the metrics need a file of their own; see faprobe --help\n";
  return text;
}

}  // namespace

std::optional<int> AnswerWithoutRunning(const LongOptions& options) {
  if (!options.refused.empty()) {
    std::string text;
    if (options.reportTwice) {
      text = SecondReportText(options.reportPath, options.refused);
    } else if (options.auditTwice) {
      text = OneFileOnlyText("audit", options.auditPath, options.refused);
    } else if (options.waitLockTwice) {
      text = SecondWaitLockText(options.waitLockSeconds, options.refused);
    } else if (options.maxMissingTwice) {
      text = "faprobe: one --max-missing only: --max-missing=" +
             std::to_string(options.maxMissingPercent) + " was given, and then '";
      AppendVisibleHostText(options.refused, text);
      text += "'; see faprobe --help\n";
    } else if (options.metricsTwice) {
      text = "faprobe: one metrics file only: --metrics=";
      AppendVisibleHostText(options.metricsPath, text);
      text += " was given, and then '";
      AppendVisibleHostText(options.refused, text);
      text += "'; see faprobe --help\n";
    } else if (options.formatTwice) {
      text = SecondFormatText(options.formatText, options.refused);
    } else {
      text = RefusedOptionText(options.refused, options.refusedIn, options.refusedFile);
    }
    (void)WriteAllBytes(kStandardError, text);
    return kExitUsage;
  }
  // One file named for both is a mistake the command line shows by
  // itself; two names of one file are found when the files are opened.
  if (options.report && options.audit && options.reportPath == options.auditPath) {
    std::string text = "faprobe: --report=";
    AppendVisibleHostText(options.reportPath, text);
    text += " and --audit=";
    AppendVisibleHostText(options.auditPath, text);
    text += " name the same file: the report and the audit need a file each; see faprobe --help\n";
    (void)WriteAllBytes(kStandardError, text);
    return kExitUsage;
  }
  if (const std::string same = SameMetricsFileText(options); !same.empty()) {
    (void)WriteAllBytes(kStandardError, same);
    return kExitUsage;
  }
  // A read-only run writes no board file either: the two together ask for
  // two different looks at the board.
  if (options.dryRun && options.readOnly) {
    (void)WriteAllBytes(kStandardError,
                        "faprobe: --read-only and --dry-run: give one; --read-only only reads "
                        "the board, --dry-run also checks that a real run could write it; see "
                        "faprobe --help\n");
    return kExitUsage;
  }
  if (options.help) return AnswerOnStandardOutput(UsageText());
  if (options.version) return AnswerOnStandardOutput(VersionText());
  // A log's bytes are for a file or a pipe; a terminal shows the screen.
  if (options.log && IsTerminal(kStandardOutput)) {
    (void)WriteAllBytes(kStandardError, LogOnTerminalText());
    return kExitUsage;
  }
  return std::nullopt;
}

std::string LogOnTerminalText() {
  return "faprobe: --log is for a file or a pipe, and standard output is a terminal: redirect "
         "it (as in >>faprobe.log) or leave --log out; see faprobe --help\n";
}

std::string UsageText() { return UsageTextFor(kEndlessInputRedirection); }

std::string UsageTextFor(std::string_view endlessInput) {
  return "Usage: faprobe [DOS options] [(areas)] [long options]\n"
         "Checks the file areas of a ZORV board against the disk: reads DBGROUP.CFG,\n"
         "SYSPATHS.CFG and DATABASE.CFG from the current directory, looks up every file\n"
         "of the chosen areas and writes the outcome back into the area databases.\n"
         "\n"
         "DOS options (found anywhere in the joined command line, in either case):\n"
         "  /M           monochrome\n"
         "  '/S '        show and store each found file's size (a blank must follow)\n"
         "  '/D '        show and store each found file's date and time (a blank must follow)\n"
         "  /E letters   skip the areas whose directory begins with one of the letters;\n"
         "               takes the whole rest of the line, so write it last\n"
         "  (areas)      the area identifiers to check, when DBGROUP.CFG lists no\n"
         "               file-area group, for example (FGH)\n"
         "\n"
         "Long options (each a word of its own):\n"
         "  -h, --help, /?   show this text and end; nothing is read or written\n"
         "                   (-?, /h and /H, each an argument of its own, too)\n"
         "  --version        show the program's name and version and end\n"
         "  --dry-run        the same run and output, but no file is written or created\n"
         "  --read-only      look and report only: no board file is opened for writing\n"
         "                   or created, and write access is not checked\n"
         "  --report=FILE    write one CSV row per processed record into FILE\n"
         "  --audit=FILE     write a CSV of the files no record names (orphan), the\n"
         "                   host files found for two records (duplicate) and the\n"
         "                   entries no record can name (unmatchable) into FILE\n"
         "  --max-missing=PERCENT\n"
         "                   write no record of an area in which more than PERCENT\n"
         "                   (0 to 100) of the records would be newly marked missing,\n"
         "                   as when its share is not mounted; warn of it instead\n"
         "  --format=jsonl   write the report and the audit as JSON Lines, one object\n"
         "                   per row with each area's totals (--format=csv: the default)\n"
         "  --metrics=FILE   write the run's figures into FILE in the Prometheus text\n"
         "                   format (node_exporter's textfile collector) at its end\n"
         "  --strict         exit codes for scripts: 0 nothing missing, 1 files missing\n"
         "                   (or audit findings, or a warning), 2 a configuration file\n"
         "                   not found, 3 stopped early\n"
         "  --no-input       never read standard input: no key poll sees a key (nor\n"
         "                   ESC); Ctrl+C still ends the run. The areas must come from\n"
         "                   DBGROUP.CFG or (areas); else the run ends with exit code 64\n"
         "  --log            standard output as a log for today's tools: UTF-8, the\n"
         "                   host's line ends, no NUL or control byte, and a first line\n"
         "                   with the date, time and version (refused on a terminal)\n"
         "  --wait-lock=SECONDS\n"
         "                   while another run holds the board's lock, wait up to\n"
         "                   SECONDS for it (without it the run ends at once, 75)\n"
         "\n"
         "Drives: FAPROBE_DRIVE_X names the host directory of drive X: (A to Z), for\n"
         "example FAPROBE_DRIVE_C=/srv/bbs/c. NO_COLOR set and not empty draws as /M,\n"
         "with no colour code; TERM unset or dumb gives a terminal the plain text.\n"
         "FAPROBE_LOOKAHEAD=N: lookups made ahead of the scan on slow storage (default\n"
         "32); 0 looks files up one at a time.\n"
         "\n"
         "Press ESC during the scan to stop; the records shown are written. Without a\n" +
         UnattendedUsage(endlessInput) +
         "kill -USR1 writes a line of progress on standard error; the run goes on.\n"
         "\n"
         "Exit codes: 0 ended, 255 an error (the report is on standard output),\n"
         "128 + n ended by signal n, 64 a refused argument (or, with --no-input, no\n"
         "area list to scan), 73 a report or audit that cannot be made, 75 another run\n"
         "holds the board's lock. Every end but a clean completion says why on standard\n"
         "error.\n"
         "\n"
         "The manual: man faprobe (in a checkout: man -l doc/faprobe.1).\n";
}

std::string VersionText() { return "faprobe " + std::string(kVersionText) + "\n"; }

namespace {

// The line for an option that takes a value, written with a blank in place
// of its "=" (`file` the argument after it) or with a value it refuses;
// empty for any other argument.
std::string ValueOptionText(const std::string& argument, const std::string& file) {
  std::string text;
  if (argument == kFormatWord) {
    text = "faprobe: --format takes its value after an equals sign, with no blank: write ";
    AppendVisibleHostText(
        argument + "=" + (file == "csv" || file == "jsonl" ? file : std::string("jsonl")), text);
  } else if (TakesAValue(argument) && argument != kWaitLockWord && argument != kMaxMissingWord) {
    text = "faprobe: " + argument + " takes its file after an equals sign, with no blank: write ";
    AppendVisibleHostText(argument + "=" + (file.empty() || file.starts_with('-') ? "FILE" : file),
                          text);
  } else if (argument == kWaitLockWord) {
    // The seconds are ASCII digits, or the placeholder.
    int64_t seconds = 0;
    text =
        "faprobe: --wait-lock takes its seconds after an equals sign, with no blank: write "
        "--wait-lock=" +
        (ParseWaitSeconds(file, seconds) ? file : std::string("SECONDS"));
  } else if (argument.starts_with(kWaitLockPrefix)) {
    text = "faprobe: --wait-lock= takes a whole number of seconds from 0 to " +
           std::to_string(kLongestLockWait) + ", as in --wait-lock=600";
    if (argument.size() > kWaitLockPrefix.size()) {
      text += ", not '";
      AppendVisibleHostText(argument.substr(kWaitLockPrefix.size()), text);
      text += "'";
    }
  } else if (argument == kMaxMissingWord) {
    text =
        "faprobe: --max-missing takes its percent after an equals sign, with no blank: write "
        "--max-missing=";
    text += PercentOf(file) >= 0 ? file : std::string("PERCENT");
  } else if (argument.starts_with(kMaxMissingPrefix) &&
             PercentOf(argument.substr(kMaxMissingPrefix.size())) < 0) {
    text = "faprobe: ";
    AppendVisibleHostText(argument, text);
    text += " is refused: PERCENT is a whole number from 0 to 100, as in --max-missing=50";
  }
  return text;
}

// The line for an option that names a file, given none or "-"; empty for
// any other argument.
std::string FileOptionText(const std::string& argument, bool alone) {
  if (argument == kReportPrefix)
    return "faprobe: --report= needs a file name, as in --report=check.csv";
  if (argument == kAuditPrefix)
    return "faprobe: --audit= needs a file name, as in --audit=audit.csv";
  if (argument == kMetricsPrefix) {
    return "faprobe: --metrics= needs a file name, as in --metrics=faprobe.prom";
  }
  if (!alone) return {};
  if (argument == kMetricsDash) {
    return "faprobe: --metrics=- is refused: the metrics are written to a named file, as in "
           "--metrics=/var/lib/node_exporter/textfile/faprobe.prom";
  }
  if (argument.starts_with(kFormatPrefix)) {
    return "faprobe: " + VisibleHostText(argument) +
           " is refused: the formats are --format=csv and --format=jsonl";
  }
  if (argument == kReportDash) {
    return "faprobe: --report=- is refused: the report is written to a named file, as in "
           "--report=check.csv (for a pipe, a FIFO made by mkfifo)";
  }
  if (argument == kAuditDash) {
    return "faprobe: --audit=- is refused: the audit is written to a named file, as in "
           "--audit=audit.csv (for a pipe, a FIFO made by mkfifo)";
  }
  return {};
}

}  // namespace

std::string RefusedOptionText(const std::string& argument, const std::string& inArgument,
                              const std::string& file) {
  std::string text = inArgument.empty() ? ValueOptionText(argument, file) : std::string();
  if (text.empty()) text = FileOptionText(argument, inArgument.empty());
  const std::string plain = WithPlainDashes(argument);
  if (!text.empty()) {
    // Told above.
  } else if (plain != argument) {
    text = "faprobe: unknown option '";
    AppendVisibleHostText(argument, text);
    text += BeginsWithOtherDash(argument) ? "': it begins with a dash that is not '-'"
                                          : "': it holds a dash that is not '-'";
    // A word processor makes one dash of two.
    const std::string meant = IsLongOption(plain) ? plain : "-" + plain;
    if (IsLongOption(meant)) {
      text += "; type it as ";
      AppendVisibleHostText(meant, text);
    }
  } else if (IsLongOption(argument) && !inArgument.empty()) {
    text = "faprobe: give ";
    AppendVisibleHostText(argument, text);
    text += " as its own argument, not inside '";
    AppendVisibleHostText(inArgument, text);
    text += "'";
  } else {
    text = "faprobe: unknown option '";
    AppendVisibleHostText(argument, text);
    text += "'";
  }
  text += "; see faprobe --help\n";
  return text;
}

std::string SecondReportText(const std::string& reportPath, const std::string& argument) {
  return OneFileOnlyText("report", reportPath, argument);
}

std::string SecondWaitLockText(int64_t seconds, const std::string& argument) {
  std::string text =
      "faprobe: --wait-lock is given twice (--wait-lock=" + std::to_string(seconds) + ", then ";
  AppendVisibleHostText(argument, text);
  text += "): give it once; see faprobe --help\n";
  return text;
}

}  // namespace faprobe
