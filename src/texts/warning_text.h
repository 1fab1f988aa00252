// The warnings a run writes on standard error when something was not
// checked, was created or was ignored. Each is one line that begins
// "faprobe: warning: ", plain UTF-8 with no control byte (the board's texts
// converted from code page 437), ended by a line feed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace faprobe {

// An area, as the warnings name it: its identifier and title as stored.
struct AreaName {
  char id = ' ';
  std::string_view title;  // the 32-byte field; blanks and NULs at its end are dropped
};

// "area A (Utilities)": how every line of the run names an area.
std::string AreaText(const AreaName& area);

// The last record of DATABASE.CFG holds an area; the scan never visits it.
std::string LastRecordWarning(const AreaName& area, std::string_view directory,
                              int64_t recordNumber);

// The area list in parentheses on the command line had no effect, since
// DBGROUP.CFG lists file-area groups (`foundAreas`).
std::string OverriddenListWarning(std::string_view commandList, std::string_view foundAreas);

// Where the chosen identifiers came from.
enum class AreaSource { kGroups, kCommandLine, kPrompt };

// A chosen identifier that no record of DATABASE.CFG has.
std::string UnknownAreaWarning(char areaId, AreaSource source);

// How a run treats the board's files: it writes them, it is a dry run
// (nothing written, the rights a real run needs checked), or it is a
// read-only run (nothing written, nothing checked).
enum class BoardWrites { kWritten, kDryRun, kReadOnly };

// The area's database did not exist: the open created it empty (a dry or
// a read-only run creates nothing and takes it as empty). `dataPath` is
// SYSPATHS.CFG's, trimmed.
std::string CreatedDatabaseWarning(const AreaName& area, std::string_view dosPath,
                                   std::string_view hostPath, std::string_view dataPath,
                                   BoardWrites writes);

// The area's database holds no whole record.
std::string EmptyDatabaseWarning(const AreaName& area, std::string_view dosPath, int64_t length);

// --max-missing=PERCENT refused the area: `newlyMissing` of its `records`
// records (`sharePercent`, rounded up) would be newly marked missing, more
// than `percent`, so none of them was written (`writesNothing`, a dry or
// read-only run: a real run writes none). `directory` is the area's DOS
// directory, `hostPath` where it leads (empty when that is not known).
std::string MaxMissingWarning(const AreaName& area, std::string_view directory,
                              std::string_view hostPath, int64_t newlyMissing, int64_t records,
                              int64_t sharePercent, int percent, bool writesNothing);

// A completed run that processed no file record at all.
std::string NothingProcessedWarning(int64_t areasChosen, std::string_view selectedAreas);

// A completed run's files missing: how many of the files looked up, in how
// many areas, and where the list is (`reportPath`, empty without a report).
std::string MissingFilesWarning(int64_t missing, int64_t lookedUp, int64_t areas,
                                std::string_view reportPath);

// A completed run's changes since the last run that wrote the records:
// files newly missing, files back and sizes that differ, and where the
// list is (`reportPath`, empty without a report).
std::string ChangesWarning(int64_t newlyMissing, int64_t back, int64_t sizesDiffer,
                           std::string_view reportPath);

// "/S" or "/D" ends the command line with no blank after it, so it is not
// read; `commandText` is the whole line, shown with the blank it needs.
std::string OptionWithoutBlankWarning(std::string_view option, std::string_view commandText);

// A word of the command text that is neither an option nor in the area
// list, as "FOO" in faprobe foo.
std::string NoOptionWarning(std::string_view word);
// A word of the command line that begins with "/" and names no option.
std::string UnknownOptionWarning(std::string_view word);

}  // namespace faprobe
