#include "run/long_options.h"

#include <algorithm>
#include <string_view>

#include "base/version.h"
#include "console/redirected_output.h"
#include "host/host_error.h"
#include "host/standard_streams.h"
#include "run/ending_notice.h"
#include "run/visible_text.h"

namespace faprobe {

namespace {

constexpr std::string_view kReportPrefix = "--report=";
constexpr std::string_view kReportDash = "--report=-";
constexpr std::string_view kAuditPrefix = "--audit=";
constexpr std::string_view kAuditDash = "--audit=-";
// The options that take a file, written without their "=".
constexpr std::string_view kReportWord = "--report";
constexpr std::string_view kAuditWord = "--audit";
// The option that takes a percent, with and without its "=".
constexpr std::string_view kMaxMissingPrefix = "--max-missing=";
constexpr std::string_view kMaxMissingWord = "--max-missing";
// The exit code of a run that an error ends, a failed write of standard
// output among them.
constexpr int kExitError = 255;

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

// The dashes of Unicode that a document or a word processor puts where a
// "-" was typed, in UTF-8: hyphen, non-breaking hyphen, figure dash, en
// dash, em dash, horizontal bar, minus sign, small em dash, small
// hyphen-minus and fullwidth hyphen-minus.
constexpr std::string_view kOtherDashes[] = {
    "\xE2\x80\x90", "\xE2\x80\x91", "\xE2\x80\x92", "\xE2\x80\x93", "\xE2\x80\x94",
    "\xE2\x80\x95", "\xE2\x88\x92", "\xEF\xB9\x98", "\xEF\xB9\xA3", "\xEF\xBC\x8D",
};

// The length of the dash at the start of `text`: 1 for "-", the length of
// a dash of Unicode, 0 when it starts with none.
std::size_t DashAt(std::string_view text, bool& other) {
  if (text.starts_with('-')) return 1;
  for (const std::string_view dash : kOtherDashes) {
    if (text.starts_with(dash)) {
      other = true;
      return dash.size();
    }
  }
  return 0;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether the word looks like an option: one dash or more, then a letter.
// `other` tells whether a dash of Unicode is among them.
bool LooksLikeOption(std::string_view word, bool& other) {
  std::size_t at = 0;
  while (const std::size_t dash = DashAt(word.substr(at), other)) at += dash;
  return at > 0 && at < word.size() && IsAsciiLetter(word[at]);
}

// The first blank-separated word of `argument` that looks like an option,
// or an empty view.
std::string_view OptionLikeWord(std::string_view argument) {
  constexpr std::string_view kBlanks = " \t";
  std::size_t start = argument.find_first_not_of(kBlanks);
  while (start != std::string_view::npos) {
    const std::size_t end = std::min(argument.find_first_of(kBlanks, start), argument.size());
    const std::string_view word = argument.substr(start, end - start);
    bool other = false;
    if (LooksLikeOption(word, other)) return word;
    start = argument.find_first_not_of(kBlanks, end);
  }
  return {};
}

bool IsLongOption(std::string_view word) {
  return word == "--help" || word == "-h" || word == "--version" || word == "--dry-run" ||
         word == "--strict" ||
         (word.starts_with(kReportPrefix) && word.size() > kReportPrefix.size()) ||
         (word.starts_with(kAuditPrefix) && word.size() > kAuditPrefix.size()) ||
         (word.starts_with(kMaxMissingPrefix) &&
          PercentOf(word.substr(kMaxMissingPrefix.size())) >= 0);
}

// The word as it would be with "-" for each dash of Unicode.
std::string WithPlainDashes(std::string_view word) {
  std::string plain;
  while (!word.empty()) {
    bool other = false;
    const std::size_t dash = DashAt(word, other);
    plain += dash > 0 ? '-' : word.front();
    word.remove_prefix(dash > 0 ? dash : 1);
  }
  return plain;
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

}  // namespace

LongOptions ExtractLongOptions(int argc, const char* const* argv) {
  LongOptions options;
  if (argc > 0) options.remaining.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--dry-run") {
      options.dryRun = true;
    } else if (argument == "--strict") {
      options.strict = true;
    } else if (argument.starts_with(kReportPrefix) && argument.size() > kReportPrefix.size()) {
      // "-" names no standard handle here, and a second report is a
      // mistake, not a choice between two files.
      if (argument == kReportDash || options.report) {
        if (options.refused.empty()) {
          options.refused = std::string(argument);
          options.reportTwice = argument != kReportDash;
        }
        continue;
      }
      options.report = true;
      options.reportPath = std::string(argument.substr(kReportPrefix.size()));
    } else if (argument.starts_with(kAuditPrefix) && argument.size() > kAuditPrefix.size()) {
      // As for the report: "-" is no file, and one audit is all there is.
      if (argument == kAuditDash || options.audit) {
        if (options.refused.empty()) {
          options.refused = std::string(argument);
          options.auditTwice = argument != kAuditDash;
        }
        continue;
      }
      options.audit = true;
      options.auditPath = std::string(argument.substr(kAuditPrefix.size()));
    } else if (argument.starts_with(kMaxMissingPrefix)) {
      TakeMaxMissing(argument, options);
    } else if (argument.starts_with("--")) {
      if (options.refused.empty()) {
        options.refused = std::string(argument);
        // "--report FILE": the file comes as the next argument (and the
        // percent of "--max-missing 50").
        if ((argument == kReportWord || argument == kAuditWord || argument == kMaxMissingWord) &&
            i + 1 < argc) {
          options.refusedFile = argv[i + 1];
        }
      }
    } else {
      const std::string_view word = OptionLikeWord(argument);
      if (!word.empty() && options.refused.empty()) {
        options.refused = std::string(word);
        if (word.size() != argument.size()) options.refusedIn = std::string(argument);
      }
      options.remaining.push_back(argv[i]);
    }
  }
  return options;
}

std::optional<int> AnswerWithoutRunning(const LongOptions& options) {
  if (!options.refused.empty()) {
    std::string text;
    if (options.reportTwice) {
      text = SecondReportText(options.reportPath, options.refused);
    } else if (options.auditTwice) {
      text = OneFileOnlyText("audit", options.auditPath, options.refused);
    } else if (options.maxMissingTwice) {
      text = "faprobe: one --max-missing only: --max-missing=" +
             std::to_string(options.maxMissingPercent) + " was given, and then '";
      AppendVisibleHostText(options.refused, text);
      text += "'; see faprobe --help\n";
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
  if (options.help) return AnswerOnStandardOutput(UsageText());
  if (options.version) return AnswerOnStandardOutput(VersionText());
  return std::nullopt;
}

std::string UsageText() {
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
         "  -h, --help       show this text and end; nothing is read or written\n"
         "  --version        show the program's name and version and end\n"
         "  --dry-run        the same run and output, but no file is written or created\n"
         "  --report=FILE    write one CSV row per processed record into FILE\n"
         "  --audit=FILE     write a CSV of the files no record names (orphan), the\n"
         "                   host files found for two records (duplicate) and the\n"
         "                   entries no record can name (unmatchable) into FILE\n"
         "  --max-missing=PERCENT\n"
         "                   write no record of an area in which more than PERCENT\n"
         "                   (0 to 100) of the records would be newly marked missing,\n"
         "                   as when its share is not mounted; warn of it instead\n"
         "  --strict         exit codes for scripts: 0 nothing missing, 1 files missing\n"
         "                   (or audit findings, or a warning), 2 a configuration file\n"
         "                   not found, 3 stopped early\n"
         "\n"
         "Drives: FAPROBE_DRIVE_X names the host directory of drive X: (A to Z), for\n"
         "example FAPROBE_DRIVE_C=/srv/bbs/c. NO_COLOR set and not empty draws as /M,\n"
         "with no colour code; TERM unset or dumb gives a terminal the plain text.\n"
         "FAPROBE_LOOKAHEAD=N: lookups made ahead of the scan on slow storage (default\n"
         "32); 0 looks files up one at a time.\n"
         "\n"
         "Press ESC during the scan to stop; the records shown are written. Without a\n"
         "terminal, give the key polls </dev/zero, or the run stops at the first one.\n"
         "kill -USR1 writes a line of progress on standard error; the run goes on.\n"
         "\n"
         "Exit codes: 0 ended, 255 an error (the report is on standard output),\n"
         "128 + n ended by signal n, 64 a refused argument, 73 a report or audit that\n"
         "cannot be made. Every end but a clean completion says why on standard error.\n"
         "\n"
         "The manual: man faprobe (in a checkout: man -l doc/faprobe.1).\n";
}

std::string VersionText() { return "faprobe " + std::string(kVersionText) + "\n"; }

std::string RefusedOptionText(const std::string& argument, const std::string& inArgument,
                              const std::string& file) {
  std::string text;
  const std::string plain = WithPlainDashes(argument);
  if ((argument == kReportWord || argument == kAuditWord) && inArgument.empty()) {
    text = "faprobe: " + argument + " takes its file after an equals sign, with no blank: write ";
    AppendVisibleHostText(argument + "=" + (file.empty() || file.starts_with('-') ? "FILE" : file),
                          text);
  } else if (argument == kMaxMissingWord && inArgument.empty()) {
    text =
        "faprobe: --max-missing takes its percent after an equals sign, with no blank: write "
        "--max-missing=";
    text += PercentOf(file) >= 0 ? file : std::string("PERCENT");
  } else if (argument.starts_with(kMaxMissingPrefix) && inArgument.empty() &&
             PercentOf(argument.substr(kMaxMissingPrefix.size())) < 0) {
    text = "faprobe: ";
    AppendVisibleHostText(argument, text);
    text += " is refused: PERCENT is a whole number from 0 to 100, as in --max-missing=50";
  } else if (argument == kReportPrefix) {
    text = "faprobe: --report= needs a file name, as in --report=check.csv";
  } else if (argument == kAuditPrefix) {
    text = "faprobe: --audit= needs a file name, as in --audit=audit.csv";
  } else if (argument == kReportDash && inArgument.empty()) {
    text =
        "faprobe: --report=- is refused: the report is written to a named file, as in "
        "--report=check.csv (for a pipe, a FIFO made by mkfifo)";
  } else if (argument == kAuditDash && inArgument.empty()) {
    text =
        "faprobe: --audit=- is refused: the audit is written to a named file, as in "
        "--audit=audit.csv (for a pipe, a FIFO made by mkfifo)";
  } else if (plain != argument) {
    text = "faprobe: unknown option '";
    AppendVisibleHostText(argument, text);
    text += "': it begins with a dash that is not '-'";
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

}  // namespace faprobe
