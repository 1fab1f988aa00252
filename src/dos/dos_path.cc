#include "dos/dos_path.h"

#include "console/error.h"
#include "dos/dos_name_rules.h"
#include "dos/dos_path_resolve.h"
#include "dos/host_directory.h"
#include "dos/host_error.h"

namespace faprobe {

HostFilePath ResolveRecordFilePath(std::string_view dosPath, std::source_location where) {
  static ResolvedDosPath resolved;
  for (int attempt = 0;; ++attempt) {
    ResolveDosPath(dosPath, attempt == 0, resolved);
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
        RaiseError(kPathNotFound, where);
      case PathFault::kHostError:
        RaiseHostError(resolved.hostError, where);
    }
    // A record file is opened by its name; DOS takes no wildcard there.
    if (resolved.wildcard) {
      RaiseError(kBadFileName, where);
    }
    int hostError = 0;
    const DirectoryIndex* index = IndexOfDirectory(resolved.hostDirectory, hostError);
    if (index == nullptr) {
      if (resolved.fromCache && IsMissingEntryError(hostError)) {
        ForgetResolvedDirectory(resolved);
        continue;
      }
      if (IsMissingEntryError(hostError)) {
        RaiseError(kPathNotFound, where);
      }
      RaiseHostError(hostError, where);
    }
    HostFilePath result{resolved.hostDirectory, true};
    if (resolved.lastName.empty()) {
      return result;  // the path names a directory; opening it fails there
    }
    if (result.path != "/") {
      result.path.push_back('/');
    }
    if (const std::string* entry = MatchEntry(*index, resolved.lastName)) {
      result.path.append(*entry);
    } else {
      AppendCreateName(resolved.lastAsGiven, result.path);
      result.exists = false;
    }
    return result;
  }
}

}  // namespace faprobe
