// A board of a few areas for whole-run tests of the command line's long
// options and of the run's endings: DBGROUP.CFG chooses the areas, the
// data directory is C:\BBS\DATA, and DATABASE.CFG ends in a record that is
// never visited and holds no area.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/board_builder.h"

namespace faprobe::test {

struct Area {
  char id;
  std::string baseName;  // the database is <baseName>.DAT in C:\BBS\DATA
  std::string filePath;  // the area's DOS directory
  std::string title;
  std::vector<std::string> fileNames;  // one record each
};

// Every file and directory of a board but the run's input: a file's bytes
// and its modification time in nanoseconds, a directory as "<dir>".
using BoardSnapshot = std::map<std::string, std::pair<std::string, int64_t>>;

struct AreaBoard : Board {
  AreaBoard();

  // Writes the configuration files and the databases of `areas`, all chosen
  // through file-area groups.
  void Write(const std::vector<Area>& areas) const;
  // A file on drive C: with a fixed time, 2001-06-01 12:00:00 UTC.
  void PutDriveCFile(std::string_view relative, std::string_view contents) const;
  std::string DatabaseBytes(std::string_view baseName) const;

  // Runs faprobe in C:\BBS with `arguments`, the key polls reading
  // `input`, the environment of the board plus `environment`.
  ProgramRun Run(const std::vector<std::string>& arguments, std::string_view input,
                 const std::vector<std::string>& environment = {}) const;

  // A run that is refused before it starts: Run with `arguments` and keys
  // that are never ESC, checked to end with `exitCode`, to write nothing on
  // standard output and to leave every file of the board as it was, its
  // bytes and its time. Gives the run, for the checks of its errors.
  ProgramRun RunRefused(const std::vector<std::string>& arguments, int exitCode) const;

  // Every file of the board (not the run's input) with its bytes.
  std::map<std::string, std::string> Files() const;
  BoardSnapshot Snapshot() const;
};

// The names that `after` adds, takes away or changes (bytes or time), a
// line each: "" when the two are the same.
std::string ChangesBetween(const BoardSnapshot& before, const BoardSnapshot& after);

// Area A, Utilities in C:\FILES\UTILS: its record TOOL.ZIP names a file
// that is there, GONE.ZIP one that is not.
extern const Area kUtilities;
// A board of that area alone, TOOL.ZIP on its drive.
void MakeUtilitiesBoard(AreaBoard& board);
// The lines of that area's scan: its title, TOOL.ZIP found, GONE.ZIP
// missing.
std::string UtilitiesScan();

// Enough key bytes for every poll of a small run; none of them is ESC.
std::string NoEscapeKeys();

}  // namespace faprobe::test
