#include "dos/dos_path.h"

#include "base/error.h"
#include "dos/dos_name_rules.h"
#include "dos/dos_path_resolve.h"
#include "dos/host_directory.h"
#include "dos/host_file_system.h"
#include "host/host.h"
#include "host/host_error.h"

namespace faprobe {

HostFilePath ResolveRecordFilePath(HostFileSystem& files, std::string_view dosPath,
                                   std::source_location where) {
  ResolvedDosPath resolved;
  for (int attempt = 0;; ++attempt) {
    files.paths.Resolve(dosPath, attempt == 0, resolved);
    switch (resolved.fault) {
      case PathFault::kNone:
        break;
      case PathFault::kBadDirectoryName:
      case PathFault::kBadLastName:
      case PathFault::kTooLong:
        RaiseError(kBadFileName, where);
      case PathFault::kUnmappedDrive:
        RaiseError(kDeviceUnavailable, where);
      case PathFault::kMissingDirectory:
        // The host's error goes with it, for the line on standard error.
        throw RunError(kPathNotFound, ErrorAddressOf(where), resolved.hostError);
      case PathFault::kHostError:
        RaiseHostError(resolved.hostError, where);
    }
    // A record file is opened by its name; DOS takes no wildcard there.
    if (resolved.wildcard) {
      RaiseError(kBadFileName, where);
    }
    int hostError = 0;
    const DirectoryIndex* index = files.directories.IndexOf(resolved.hostDirectory, hostError);
    if (index == nullptr && IsMissingEntryError(hostError)) {
      if (resolved.fromCache) {
        files.paths.Forget(resolved);
        continue;
      }
      RaiseError(kPathNotFound, where);
    }
    HostFilePath result{{}, true};
    if (resolved.lastName.empty()) {
      if (index == nullptr) {
        RaiseHostError(hostError, where);
      }
      result.path = resolved.hostDirectory;  // a directory; opening it fails there
    } else if (index == nullptr) {
      // A directory that may be entered but not listed: only the exact
      // spelling can be had.
      JoinHostPath(resolved.hostDirectory, resolved.lastName, result.path);
      if (!files.host.StatusOfLink(result.path).ok()) {
        RaiseHostError(hostError, where);
      }
    } else if (const std::string* entry = MatchEntry(*index, resolved.lastName)) {
      JoinHostPath(resolved.hostDirectory, *entry, result.path);
    } else {
      JoinHostPath(resolved.hostDirectory, {}, result.path);
      AppendCreateName(resolved.lastAsGiven, result.path);
      result.exists = false;
    }
    return result;
  }
}

}  // namespace faprobe
