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
RunStop ReadFileAreaGroups(RunState& state, std::string& foundAreas) {
  openForReading(state.scan.hostFiles, state.scan.configFile, "DBGROUP.CFG", kGroupRecordLength);
  const int64_t groupCount = GroupRecordCount(lengthInBytes(state.scan.configFile));
  GroupRecord group;
  PassOverPoll poll;
  int64_t groupCounter = 0;
  do {
    ++groupCounter;
    readRecord(state.scan.configFile, groupCounter, group.bytes);
    if (groupType(group) == kFileAreaGroup) foundAreas += static_cast<char>(groupId(group));
    if (RunStop stop = CheckWhilePassingOver(poll)) return stop;
  } while (groupCount > groupCounter);
  close(state.scan.configFile);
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
std::optional<std::string> ChooseAreaList(RunState& state, const std::string& foundAreas) {
  std::optional<std::string> commandList = CommandLineList(state.asked.commandText);
  if (!foundAreas.empty()) {
    state.areas.source = AreaSource::kGroups;
    if (commandList) Warn(state.notices, OverriddenListWarning(*commandList, foundAreas));
    return foundAreas;
  }
  if (commandList) state.areas.source = AreaSource::kCommandLine;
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

RunStop CheckConfigFile(RunState& state, std::string_view fileName) {
  state.scan.lookupPath = std::string(fileName);
  state.scan.lookupPath += '\0';
  if (FindFile(state.scan.hostFiles, state.scan.lookupPath, state.scan.lookupAttribute,
               state.scan.findResult) != 0) {
    RequireNameableWorkingDirectory();
    SetColor(state.asked.colors.colorAlert, 0);
    WriteText("ERROR: ", false);
    WriteText(state.scan.lookupPath, false);
    WriteText(" not found", true);
    SetColor(kColorPlain, 0);
    return ConfigMissingEnding(fileName);
  }
  SetColor(state.asked.colors.colorNotice);
  WriteText("Found: ", false);
  WriteText(state.scan.lookupPath, true);
  return std::nullopt;
}

RunStop SelectAreas(RunState& state) {
  if (RunStop stop = CheckConfigFile(state, "DBGROUP.CFG")) return stop;
  std::string foundAreas;
  if (RunStop stop = ReadFileAreaGroups(state, foundAreas)) return stop;

  SetColor(state.asked.colors.colorLabel);
  WriteText("Found file areas :", false);
  WriteText(foundAreas, true);
  SetColor(state.asked.colors.colorMain);

  const std::optional<std::string> areaList = ChooseAreaList(state, foundAreas);

  if (RunStop stop = CheckConfigFile(state, "SYSPATHS.CFG")) return stop;
  SetColor(state.asked.colors.colorMain);
  openForReading(state.scan.hostFiles, state.scan.configFile, "SYSPATHS.CFG",
                 kSysPathsRecordLength);
  readRecord(state.scan.configFile, 1, state.areas.sysPaths.bytes);

  if (areaList) {
    state.areas.selectedAreas = AsciiUpper(*areaList);
  } else if (state.asked.settings.noInput) {
    // Nobody is there to answer: the run ends before any board file is
    // written, and says how to give the areas.
    close(state.scan.configFile);
    return EndingOf(RunEndKind::kAreasNeeded);
  } else {
    SetColor(state.asked.colors.colorNotice);
    WriteText("Enter file area identifiers (ie. FGHIJKLMN)", true);
    const LineInput answer = ReadLine();
    if (RunStop stop = StopFor(answer.stop)) return stop;
    state.areas.selectedAreas = AsciiUpper(answer.answer);
  }
  close(state.scan.configFile);
  return std::nullopt;
}

}  // namespace faprobe
