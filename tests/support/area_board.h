// A board of a few areas for whole-run tests of the command line's long
// options and of the run's endings: DBGROUP.CFG chooses the areas, the
// data directory is C:\BBS\DATA, and DATABASE.CFG ends in a record that is
// never visited and holds no area.
#pragma once

#include <map>
#include <string>
#include <string_view>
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

  // Every file of the board (not the run's input) with its bytes.
  std::map<std::string, std::string> Files() const;
};

// Enough key bytes for every poll of a small run; none of them is ESC.
std::string NoEscapeKeys();

}  // namespace faprobe::test
