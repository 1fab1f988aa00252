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
#include "scan/stderr_line.h"
#include "texts/warning_text.h"

namespace faprobe {

namespace {

constexpr uint8_t kFileAreaGroup = 'F';

// Reads every group record and collects the identifiers of the file-area
// groups. Record 1 is read even when the count is 0: the test follows the
// read. A signal, or ESC on a terminal, stops the walk as it stops the scan.
RunStop ReadFileAreaGroups(RunState& state) {
  state.configFile.OpenForReading(state.hostFiles, "DBGROUP.CFG", kGroupRecordLength);
  state.groupCount = GroupRecordCount(state.configFile.LengthInBytes());
  GroupRecord group;
  PassOverPoll poll;
  do {
    ++state.groupCounter;
    state.configFile.ReadRecord(state.groupCounter, group.bytes);
    if (groupType(group) == kFileAreaGroup) {
      state.foundAreas += static_cast<char>(groupId(group));
      state.areaListGiven = true;
    }
    if (RunStop stop = CheckWhilePassingOver(poll)) return stop;
  } while (state.groupCount > state.groupCounter);
  state.configFile.Close();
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

// The list that decides: the file-area groups, else the command line's.
void ChooseAreaList(RunState& state) {
  const std::optional<std::string> commandList = CommandLineList(state.commandText);
  if (!state.foundAreas.empty()) {
    state.areaList = state.foundAreas;
    state.areaSource = AreaSource::kGroups;
    if (commandList) Warn(state, OverriddenListWarning(*commandList, state.foundAreas));
  } else if (commandList) {
    state.areaList = *commandList;
    state.areaListGiven = true;
    state.areaSource = AreaSource::kCommandLine;
  }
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
  state.lookupPath = std::string(fileName);
  state.lookupPath += '\0';
  if (FindFile(state.hostFiles, state.lookupPath, state.lookupAttribute, state.findResult) != 0) {
    RequireNameableWorkingDirectory();
    SetColor(state.colors.colorAlert, 0);
    WriteText("ERROR: ", false);
    WriteText(state.lookupPath, false);
    WriteText(" not found", true);
    SetColor(kColorPlain, 0);
    return ConfigMissingEnding(fileName);
  }
  SetColor(state.colors.colorNotice);
  WriteText("Found: ", false);
  WriteText(state.lookupPath, true);
  return std::nullopt;
}

RunStop SelectAreas(RunState& state) {
  if (RunStop stop = CheckConfigFile(state, "DBGROUP.CFG")) return stop;
  if (RunStop stop = ReadFileAreaGroups(state)) return stop;

  SetColor(state.colors.colorLabel);
  WriteText("Found file areas :", false);
  WriteText(state.foundAreas, true);
  SetColor(state.colors.colorMain);

  ChooseAreaList(state);

  if (RunStop stop = CheckConfigFile(state, "SYSPATHS.CFG")) return stop;
  SetColor(state.colors.colorMain);
  state.configFile.OpenForReading(state.hostFiles, "SYSPATHS.CFG", kSysPathsRecordLength);
  state.configFile.ReadRecord(1, state.sysPaths.bytes);

  if (state.areaListGiven) {
    state.selectedAreas = AsciiUpper(state.areaList);
  } else if (state.settings.noInput) {
    // Nobody is there to answer: the run ends before any board file is
    // written, and says how to give the areas.
    state.configFile.Close();
    return EndingOf(RunEndKind::kAreasNeeded);
  } else {
    SetColor(state.colors.colorNotice);
    WriteText("Enter file area identifiers (ie. FGHIJKLMN)", true);
    const LineInput answer = ReadLine();
    if (RunStop stop = StopFor(answer.stop)) return stop;
    state.selectedAreas = AsciiUpper(answer.answer);
  }
  state.configFile.Close();
  return std::nullopt;
}

}  // namespace faprobe
