#include "scan/area_selection.h"

#include <cstddef>
#include <optional>
#include <source_location>
#include <string>

#include "base/ascii_text.h"
#include "base/error.h"
#include "console/console.h"
#include "host/environment.h"
#include "host/host_error.h"
#include "records/record_counts.h"
#include "records/record_file.h"
#include "records/records.h"
#include "scan/area_scan.h"
#include "texts/notice_sink.h"
#include "texts/warning_text.h"

namespace faprobe {

namespace {

constexpr uint8_t kFileAreaGroup = 'F';

// Reads every group record and collects the identifiers of the file-area
// groups in `foundAreas`. Record 1 is read even when the count is 0: the
// test follows the read. A signal, or ESC on a terminal, stops the walk as
// it stops the scan.
RunStop ReadFileAreaGroups(ScanWork& scan, std::string& foundAreas) {
  scan.configFile.OpenForReading(scan.hostFiles, "DBGROUP.CFG", kGroupRecordLength);
  const int64_t groupCount = GroupRecordCount(scan.configFile.LengthInBytes());
  GroupRecord group;
  PassOverPoll poll(scan.clock);
  int64_t groupCounter = 0;
  do {
    ++groupCounter;
    scan.configFile.ReadRecord(groupCounter, group.bytes);
    if (groupType(group) == kFileAreaGroup) foundAreas += static_cast<char>(groupId(group));
    if (RunStop stop = CheckWhilePassingOver(poll)) return stop;
  } while (groupCount > groupCounter);
  scan.configFile.Close();
  return std::nullopt;
}

// The list between the first "(" and the first ")" of the command line,
// when the ")" comes after the "(".
std::optional<std::string> CommandLineList(std::string_view commandText) {
  const std::size_t open = commandText.find('(');
  const std::size_t shut = commandText.find(')');
  if (open == std::string::npos || shut == std::string::npos || shut < open) return std::nullopt;
  return std::string(commandText.substr(open + 1, shut - open - 1));
}

// The list that decides: the file-area groups, else the command line's;
// none, and the operator is asked.
std::optional<std::string> ChooseAreaList(std::string_view commandText,
                                          const std::string& foundAreas, AreaSource& source,
                                          NoticeSink& notices) {
  std::optional<std::string> commandList = CommandLineList(commandText);
  if (!foundAreas.empty()) {
    source = AreaSource::kGroups;
    if (commandList) Warn(notices, OverriddenListWarning(*commandList, foundAreas));
    return foundAreas;
  }
  if (commandList) source = AreaSource::kCommandLine;
  return commandList;
}

}  // namespace

// A working directory deeper than the host's path limit hides every file
// in it, so a configuration file not found there may well be there: the
// run ends with the error that the directory cannot be named instead.
void RequireNameableWorkingDirectory() {
  std::size_t length = 0;
  std::size_t limit = 0;
  const int err = WorkingDirectoryBeyondPathLimit(length, limit);
  if (err == 0) return;
  RunError error(ErrorNumberForHostError(err), ErrorAddressOf(std::source_location::current()),
                 err);
  error.hostPath = "the current directory cannot be named: its path is " + std::to_string(length) +
                   " bytes long, and the host names files by paths of " + "fewer than " +
                   std::to_string(limit) + " bytes; move the board's directory nearer the root";
  throw error;
}

RunStop CheckConfigFile(const RunRequest& asked, ScanWork& scan, std::string_view fileName) {
  scan.lookupPath = std::string(fileName);
  scan.lookupPath += '\0';
  if (FindFile(scan.hostFiles, scan.lookupPath, scan.lookupAttribute, scan.findResult) != 0) {
    RequireNameableWorkingDirectory();
    SetColor(asked.colors.colorAlert, 0);
    WriteText("ERROR: ", false);
    WriteText(scan.lookupPath, false);
    WriteText(" not found", true);
    SetColor(kColorPlain, 0);
    return ConfigMissingEnding(fileName);
  }
  SetColor(asked.colors.colorNotice);
  WriteText("Found: ", false);
  WriteText(scan.lookupPath, true);
  return std::nullopt;
}

RunStop SelectAreas(const RunRequest& asked, ScanWork& scan, NoticeSink& notices,
                    AreaChoice& areas) {
  if (RunStop stop = CheckConfigFile(asked, scan, "DBGROUP.CFG")) return stop;
  std::string foundAreas;
  if (RunStop stop = ReadFileAreaGroups(scan, foundAreas)) return stop;

  SetColor(asked.colors.colorLabel);
  WriteText("Found file areas :", false);
  WriteText(foundAreas, true);
  SetColor(asked.colors.colorMain);

  const std::optional<std::string> areaList =
      ChooseAreaList(asked.commandText, foundAreas, areas.source, notices);

  if (RunStop stop = CheckConfigFile(asked, scan, "SYSPATHS.CFG")) return stop;
  SetColor(asked.colors.colorMain);
  scan.configFile.OpenForReading(scan.hostFiles, "SYSPATHS.CFG", kSysPathsRecordLength);
  scan.configFile.ReadRecord(1, areas.sysPaths.bytes);

  if (areaList) {
    areas.selectedAreas = AsciiUpper(*areaList);
  } else if (asked.settings.noInput) {
    // Nobody is there to answer: the run ends before any board file is
    // written, and says how to give the areas.
    scan.configFile.Close();
    return EndingOf(RunEndKind::kAreasNeeded);
  } else {
    SetColor(asked.colors.colorNotice);
    WriteText("Enter file area identifiers (ie. FGHIJKLMN)", true);
    const LineInput answer = ReadLine();
    if (RunStop stop = StopFor(answer.stop)) return stop;
    areas.selectedAreas = AsciiUpper(answer.answer);
  }
  scan.configFile.Close();
  return std::nullopt;
}

}  // namespace faprobe
