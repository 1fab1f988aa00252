#include "outputs/board_files.h"

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/visible_text.h"
#include "dos/dos_path.h"
#include "dos/host_file_system.h"
#include "host/file_status.h"
#include "host/signals.h"
#include "records/record_file.h"
#include "records/records.h"

namespace faprobe {
namespace {

constexpr const char* kConfigurationFiles[] = {"DBGROUP.CFG", "SYSPATHS.CFG", "DATABASE.CFG"};

// Adds the file that DOS path `dosPath` leads to, when it is there.
void AddIfPresent(HostFileSystem& files, std::string_view dosPath, std::string name,
                  std::vector<BoardFile>& found) {
  try {
    const HostFilePath host = ResolveRecordFilePath(files, dosPath);
    if (!host.exists) return;
    const HostResult<FileStatus> status = files.host.StatusOfPath(host.path);
    if (status.ok()) found.push_back({std::move(name), status.value().identity});
  } catch (const RunError&) {
    // A path the run cannot open either: no file of the board is there.
  }
}

// The area databases, as the scan names them: SYSPATHS.CFG's data path and
// each DATABASE.CFG record's base name. An output named as one that is
// empty would otherwise get its header before the scan reached that area.
void AddAreaDatabases(HostFileSystem& files, std::vector<BoardFile>& found) {
  try {
    RecordFile paths;
    SysPathsRecord sysPaths;
    if (!paths.OpenIfPresent(files, "SYSPATHS.CFG", kSysPathsRecordLength)) return;
    paths.ReadRecord(1, sysPaths.bytes);
    paths.Close();
    const std::string dataDirectory = dataDir(sysPaths);
    RecordFile areas;
    if (!areas.OpenIfPresent(files, "DATABASE.CFG", kDatabaseRecordLength)) return;
    const int64_t count = areas.LengthInBytes() / kDatabaseRecordLength;
    DatabaseRecord area;
    for (int64_t n = 1; n <= count && PendingSignal() == 0; ++n) {
      areas.ReadRecord(n, area.bytes);
      const std::string path = areaDatabasePath(dataDirectory, area);
      AddIfPresent(files, path, "area database " + VisibleCp437(path), found);
    }
  } catch (const RunError&) {
    // A configuration file that cannot be read: the run ends on it itself.
  }
}

}  // namespace

std::vector<BoardFile> BoardFilesOfTheRun(Host& host) {
  std::vector<BoardFile> found;
  HostFileSystem files{host};
  for (const char* name : kConfigurationFiles) AddIfPresent(files, name, name, found);
  AddAreaDatabases(files, found);
  return found;
}

}  // namespace faprobe
