// The board's own files, which no output of the run may be: its
// configuration files and the area databases that DATABASE.CFG names.
#pragma once

#include <string>
#include <vector>

#include "base/file_identity.h"

namespace faprobe {

class Host;

// One of the board's files by the name the run gives it.
struct BoardFile {
  std::string name;
  FileIdentity identity;
};

// The board's files in the current directory, found as the run opens them
// (any letter case, through the drive table): DBGROUP.CFG, SYSPATHS.CFG,
// DATABASE.CFG, and the database of every area of DATABASE.CFG under
// SYSPATHS.CFG's data path. Those that are not there are left out, and so
// is what a configuration file that cannot be read would name (the run
// itself then ends on that file). A terminating signal ends the walk over
// the areas early; the run ends on the signal before it writes anything.
// Found through `host`.
std::vector<BoardFile> BoardFilesOfTheRun(Host& host);

}  // namespace faprobe
