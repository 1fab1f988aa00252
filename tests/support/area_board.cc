/*
 * Builds small boards on disk, runs the program on them and compares the board before and after.
 * The constructor makes only the directories; Write then lays down the configuration and
 * databases, and PutDriveCFile the files their records name. Run stores its key bytes in a file
 * called input at the board's root, and Files and Snapshot pass over it, so a run's own input
 * never counts as a change.
 */
#include "support/area_board.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "support/expected_output.h"

namespace faprobe::test {

namespace {

constexpr std::time_t kFileTime = 991396800;  // 2001-06-01 12:00:00 UTC

}  // namespace

AreaBoard::AreaBoard() { MakeBoard(*this); }

void AreaBoard::Write(const std::vector<Area>& areas) const {
  std::vector<std::string> groups;
  std::vector<std::string> definitions;
  for (const Area& area : areas) {
    groups.push_back(GroupRecordBytes('F', area.id));
    definitions.push_back(DatabaseRecordBytes(area.baseName, area.filePath, area.title, area.id));
    std::vector<std::string> records;
    // Seeds start again at 1 in each area; neighbouring records of the same name still differ in
    // their filler bytes.
    int seed = 1;
    for (const std::string& name : area.fileNames)
      records.push_back(FileRecordBytes(name, 0, seed++));
    WriteFile(bbs / "DATA" / (area.baseName + ".DAT"), Joined(records));
  }
  // The record after the last area, which the scan never visits: it holds
  // no area, as a board's last record should.
  definitions.push_back(DatabaseRecordBytes("", "", "", ' '));
  WriteFile(bbs / "DBGROUP.CFG", Joined(groups));
  WriteFile(bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  WriteFile(bbs / "DATABASE.CFG", Joined(definitions));
}

// `relative` must not start with a slash: joining an absolute path would replace driveC.
void AreaBoard::PutDriveCFile(std::string_view relative, std::string_view contents) const {
  PutFile(driveC / relative, contents, kFileTime);
}

std::string AreaBoard::DatabaseBytes(std::string_view baseName) const {
  return ReadFile(bbs / "DATA" / (std::string(baseName) + ".DAT"));
}

ProgramRun AreaBoard::Run(const std::vector<std::string>& arguments, std::string_view input,
                          const std::vector<std::string>& environment) const {
  const fs::path inputPath = root.path / "input";
  WriteFile(inputPath, input);
  std::vector<std::string> all = BoardEnvironment(*this);
  all.insert(all.end(), environment.begin(), environment.end());
  return RunFaprobe(bbs, arguments, inputPath, all);
}

std::map<std::string, std::string> AreaBoard::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root.path)) {
    const fs::path relative = fs::relative(entry.path(), root.path);
    if (relative == "input") continue;
    files[relative.string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "<dir>";
  }
  return files;
}

// The checks are non-fatal, so the caller gets the run even when one of them fails.
ProgramRun AreaBoard::RunRefused(const std::vector<std::string>& arguments, int exitCode) const {
  const BoardSnapshot before = Snapshot();
  ProgramRun run = Run(arguments, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, exitCode);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ChangesBetween(before, Snapshot()), "");
  return run;
}

BoardSnapshot AreaBoard::Snapshot() const {
  BoardSnapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(root.path)) {
    const std::string name = fs::relative(entry.path(), root.path).string();
    if (name == "input") continue;
    if (!entry.is_regular_file()) {
      // The time stays 0, so a directory counts only by its presence.
      files[name] = {"<dir>", 0};
      continue;
    }
    struct stat status {};
    EXPECT_EQ(stat(entry.path().c_str(), &status), 0) << entry.path();
    // The seconds are widened to 64 bits before the multiplication: 991396800 s becomes
    // 991396800000000000 ns, which int64_t holds.
    files[name] = {ReadFile(entry.path()),
                   int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
  }
  return files;
}

// A name gives at most one line: bytes are compared before times, so a rewritten file is reported
// for its bytes alone. Contents are cut to 200 bytes to keep a failure readable.
std::string ChangesBetween(const BoardSnapshot& before, const BoardSnapshot& after) {
  std::string text;
  for (const auto& [name, was] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      text += "removed " + name + "\n";
    } else if (now->second.first != was.first) {
      text += "bytes of " + name + " now: " + now->second.first.substr(0, 200) + "\n";
    } else if (now->second.second != was.second) {
      text += "time of " + name + " changed\n";
    }
  }
  for (const auto& [name, is] : after) {
    if (!before.contains(name)) text += "added " + name + ": " + is.first.substr(0, 200) + "\n";
  }
  return text;
}

const Area kUtilities{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP", "GONE.ZIP"}};

void MakeUtilitiesBoard(AreaBoard& board) {
  board.Write({kUtilities});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
}

// The lines follow the order of the records in kUtilities, so the two must change together.
std::string UtilitiesScan() {
  return WorkingLine("Utilities") + FoundLine("C:\\FILES\\UTILS\\TOOL.ZIP", std::nullopt, "") +
         MissingLine("C:\\FILES\\UTILS\\GONE.ZIP");
}

std::string NoEscapeKeys() { return std::string(256, 'x'); }

}  // namespace faprobe::test
