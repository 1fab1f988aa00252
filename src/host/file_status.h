// What the host tells about a file, a directory or another entry: its
// kind, size, times and identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/file_identity.h"

namespace faprobe {

enum class FileKind : uint8_t {
  kRegular,
  kDirectory,
  kLink,         // a symbolic link, when the status is of the link itself
  kFifo,         // a named pipe
  kBlockDevice,  // a disk, which holds data as a file does
  kOther,        // a character device or a socket
};

struct FileStatus {
  FileKind kind = FileKind::kOther;
  bool ownerWritable = false;  // the owner may write to it (no read-only mark)
  int64_t size = 0;
  // Nanoseconds since 1970 UTC: the last change of the content, and the
  // last change of the entry (its content or its attributes).
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  FileIdentity identity;  // the same entry reached by two names is the same
};

// The whole seconds of a time in nanoseconds, rounded down (a time before
// 1970 rounds to the second before it).
constexpr int64_t WholeSeconds(int64_t nanoseconds) {
  const int64_t seconds = nanoseconds / 1'000'000'000;
  return nanoseconds % 1'000'000'000 < 0 ? seconds - 1 : seconds;
}

// Whether the host's file system finds a name in any letter case by
// itself (Windows), so that a file found by a name is not yet known to be
// spelt so: only the directory's listing tells its own spelling.
extern const bool kHostFoldsLetterCase;

// The length of the longest path the host takes, with its terminating NUL.
extern const std::size_t kHostPathLimit;

// Each gives 0, or the host's error. The status of a path follows symbolic
// links; that of a link is of the link itself.
int StatusOfPath(const std::string& path, FileStatus& status);
int StatusOfLink(const std::string& path, FileStatus& status);
int StatusOfOpenFile(int fd, FileStatus& status);
// Of entry `name` of the directory open as `directoryFd` (see
// host/directory.h), following links unless `ofLink`.
int StatusInDirectory(int directoryFd, const std::string& name, FileStatus& status,
                      bool ofLink = false);

// The status of `path` (links followed) as one call of the host tells it,
// for the checks that a scan makes for every record: its kind, whether the
// owner may write to it, its size and its modification time. Where only a
// handle opened for it tells a file's identity and change time (Windows),
// `identity` stays empty and `changedNs` holds the entry's creation time
// instead, so that a directory put in the place of another still shows as
// changed; elsewhere it is StatusOfPath. Brief statuses compare with brief
// statuses of the same path only, never with full ones.
int BriefStatusOfPath(const std::string& path, FileStatus& status);
// The brief status of entry `name` of the directory open as `directoryFd`,
// which a status of `directoryPath` has just shown: through the descriptor
// where the host stats an entry through it in one call (StatusInDirectory),
// else through the path.
int BriefStatusInDirectory(int directoryFd, const std::string& directoryPath,
                           const std::string& name, FileStatus& status);

}  // namespace faprobe
