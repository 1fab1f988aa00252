/*
 * Puts together the warning texts of a run from values the caller has already worked out; whether
 * a warning is due is not decided here. Each warning starts with kWarning and ends with a newline,
 * while AreaText gives only a phrase for use inside them. Text from outside passes through a
 * Visible function first, so a control byte in a name cannot break the line. Board texts go
 * through VisibleCp437 and host paths through the host functions, because their bytes above 0x7F
 * mean different things.
 */
#include "texts/warning_text.h"

#include "base/ascii_text.h"
#include "base/visible_text.h"
#include "texts/counted.h"
#include "texts/host_path_text.h"

namespace faprobe {

namespace {

// Each use wraps it in std::string, because a string_view cannot be joined to a literal with +.
constexpr std::string_view kWarning = "faprobe: warning: ";

// Gives the phrase that follows "chosen " in UnknownAreaWarning. With no default, a compiler can
// point out an enumerator that lacks a phrase; a value outside the enumerators gives an empty one.
std::string_view SourceText(AreaSource source) {
  switch (source) {
    case AreaSource::kGroups:
      return "by the file-area groups of DBGROUP.CFG";
    case AreaSource::kCommandLine:
      return "on the command line";
    case AreaSource::kPrompt:
      return "in the answer to the area prompt";
  }
  return {};
}

}  // namespace

// The identifier is a single char with no terminator, hence the view of length 1. The title is
// trimmed before it is made visible: afterwards its filling NULs would be the text \x00, which the
// trimming does not remove.
std::string AreaText(const AreaName& area) {
  return "area " + VisibleCp437(std::string_view(&area.id, 1)) + " (" +
         VisibleCp437(DropTrailingBlanksAndNuls(area.title)) + ")";
}

std::string LastRecordWarning(const AreaName& area, std::string_view directory,
                              int64_t recordNumber) {
  // An empty directory is told in words, as the label would otherwise stand with nothing after it.
  return std::string(kWarning) + AreaText(area) +
         (directory.empty() ? std::string(", no directory")
                            : ", directory " + VisibleCp437(directory)) +
         ", is record " + std::to_string(recordNumber) +
         " of DATABASE.CFG, its last, which is never checked; the board needs one more record "
         "after it for the area to be checked\n";
}

std::string OverriddenListWarning(std::string_view commandList, std::string_view foundAreas) {
  return std::string(kWarning) + "the area list (" + VisibleCp437(commandList) +
         ") on the command line is not used: DBGROUP.CFG lists file-area groups, and they "
         "choose the areas " +
         VisibleCp437(foundAreas) + "\n";
}

std::string UnknownAreaWarning(char areaId, AreaSource source) {
  return std::string(kWarning) + "no area of DATABASE.CFG has the identifier '" +
         VisibleCp437(std::string_view(&areaId, 1)) + "', chosen " +
         std::string(SourceText(source)) + "\n";
}

// Names the same file twice, by the board's spelling and by the host's, so the two paths must not
// be swapped: each is decoded by its own rule.
std::string CreatedDatabaseWarning(const AreaName& area, std::string_view dosPath,
                                   std::string_view hostPath, std::string_view dataPath,
                                   BoardWrites writes) {
  std::string line = std::string(kWarning) + AreaText(area) + ": its database " +
                     VisibleCp437(dosPath) + " (host path " + VisibleHostPath(hostPath) + ")";
  // Each case completes the sentence begun above, and its tense says whether the file has been
  // created or only would be.
  switch (writes) {
    case BoardWrites::kWritten:
      line += " did not exist and was created empty";
      break;
    case BoardWrites::kDryRun:
      line += " does not exist, so a real run creates it empty";
      break;
    case BoardWrites::kReadOnly:
      line += " does not exist, so this read-only run took it as empty";
      break;
  }
  line += "; check the data path in SYSPATHS.CFG, " + VisibleCp437(dataPath) + "\n";
  return line;
}

// The length is the file's size in bytes, not a number of records.
std::string EmptyDatabaseWarning(const AreaName& area, std::string_view dosPath, int64_t length) {
  return std::string(kWarning) + AreaText(area) + ": its database " + VisibleCp437(dosPath) +
         " holds no record (" + Counted(length, "byte", "bytes") +
         "), so no file of the area was checked\n";
}

// The share and the limit are printed as given and not compared here. With 30 of 40 records, a
// share of 75 and a limit of 50, the line says 75% is more than --max-missing=50 allows.
std::string MaxMissingWarning(const AreaName& area, std::string_view directory,
                              std::string_view hostPath, int64_t newlyMissing, int64_t records,
                              int64_t sharePercent, int percent, bool writesNothing) {
  std::string line =
      std::string(kWarning) + AreaText(area) + ", directory " + VisibleCp437(directory);
  if (!hostPath.empty()) line += " (host path " + VisibleHostPath(hostPath) + ")";
  line += ": " + std::to_string(newlyMissing) + " of " + Counted(records, "record", "records") +
          " (" + std::to_string(sharePercent) +
          "%) would be newly marked missing, more than --max-missing=" + std::to_string(percent) +
          " allows, so ";
  // A run that writes nothing anyway cannot claim that the limit held the records back, so it
  // tells what a real run would do.
  line += writesNothing ? "a real run writes none of the area's records\n"
                        : "none of the area's records was written\n";
  return line;
}

std::string NothingProcessedWarning(int64_t areasChosen, std::string_view selectedAreas) {
  std::string line = std::string(kWarning) + "no file was checked: ";
  // This test comes first because the next text quotes the chosen identifiers, and without any it
  // would show empty quotes.
  if (selectedAreas.empty()) {
    line += "no area identifier was chosen";
  } else if (areasChosen == 0) {
    line += "no area of DATABASE.CFG has one of the chosen identifiers '" +
            VisibleCp437(selectedAreas) + "'";
  } else if (areasChosen == 1) {
    // From here on areas were found, so the reason given is that their databases are empty.
    line += "the database of the one chosen area holds no record";
  } else {
    line += "the databases of the " + std::to_string(areasChosen) + " chosen areas hold no record";
  }
  line += "\n";
  return line;
}

std::string MissingFilesWarning(int64_t missing, int64_t lookedUp, int64_t areas,
                                std::string_view reportPath) {
  std::string line = std::string(kWarning) + std::to_string(missing) + " of " +
                     Counted(lookedUp, "file", "files") + " " +
                     std::string(ForCount(missing, "was", "were")) + " missing, in " +
                     Counted(areas, "area", "areas") + "; ";
  // Without a report the line names the option that makes one; with one, its path is shown as host
  // text, not respelt by ShownPath.
  line += reportPath.empty() ? "--report=FILE" : "the report " + VisibleHostText(reportPath);
  // The pronoun follows the number of missing files, not of areas: 1 missing gives "lists it", 2
  // give "lists them".
  line += ForCount(missing, " lists it", " lists them");
  line += "\n";
  return line;
}

std::string ChangesWarning(int64_t newlyMissing, int64_t back, int64_t sizesDiffer,
                           std::string_view reportPath) {
  // The verb is handed to Counted together with its noun, so that both follow the same number.
  std::string line = std::string(kWarning) + "since the last run that wrote these records: " +
                     std::to_string(newlyMissing) + " newly missing, " + std::to_string(back) +
                     " back, " + Counted(sizesDiffer, "size differs; ", "sizes differ; ");
  if (reportPath.empty()) {
    line += "--report=FILE lists them";
  } else {
    line += "see " + VisibleHostText(reportPath);
  }
  line += "\n";
  return line;
}

std::string OptionWithoutBlankWarning(std::string_view option, std::string_view commandText) {
  std::string line = std::string(kWarning) + VisibleCp437(option) +
                     " ends the command line with no blank after it, so it is not read; give "
                     "it its blank, as in faprobe '";
  // A line holding a quote of its own cannot be shown inside one.
  line += commandText.find('\'') == std::string_view::npos ? VisibleCp437(commandText)
                                                           : std::string("/S /D");
  // The blank before the closing quote is the one the command line lacked: for /S the example
  // reads faprobe '/S '.
  line += " '\n";
  return line;
}

// Unlike UnknownOptionWarning, this also shows how areas are written, for a word that may have
// been meant as an area list.
std::string NoOptionWarning(std::string_view word) {
  return std::string(kWarning) + VisibleCp437(word) +
         " on the command line is no option and no area list, and does nothing; the options "
         "are /M, /E, '/S ' and '/D ', and the areas go in parentheses, as in (FG) (see faprobe "
         "--help)\n";
}

// The options are spelt out here and in NoOptionWarning, so a change to them has to reach both
// texts.
std::string UnknownOptionWarning(std::string_view word) {
  return std::string(kWarning) + VisibleCp437(word) +
         " is no option and does nothing; the options are /M, /E, '/S ' and '/D ' (see faprobe "
         "--help)\n";
}

}  // namespace faprobe
