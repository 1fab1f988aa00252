/*
 * Answers status queries with the stat family, each call made through Retried into a zeroed local
 * buffer. Take turns the outcome into the return value: errno, or 0 with the FileStatus filled in.
 * The brief queries forward to the full ones.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "host/file_status.h"
#include "host/retried_posix.h"

namespace faprobe {

namespace {

// Character devices and sockets fall through to kOther; kLink comes up only when the call did not
// follow links.
FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISLNK(mode)) return FileKind::kLink;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  return FileKind::kOther;
}

// The nanosecond part counts forward even before 1970: -1 s with 750,000,000 ns gives
// -250,000,000.
int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int Take(int result, const struct stat& from, FileStatus& status) {
  // errno is read here, so no other call may come between the stat and Take; `status` stays
  // untouched on failure.
  if (result != 0) return errno;
  status.kind = KindOf(from.st_mode);
  status.ownerWritable = (from.st_mode & S_IWUSR) != 0;
  status.size = static_cast<int64_t>(from.st_size);
  status.modifiedNs = Nanoseconds(from.st_mtim);
  status.changedNs = Nanoseconds(from.st_ctim);
  // An inode number is unique only within its device, so the identity needs both.
  status.identity = {static_cast<uint64_t>(from.st_dev), static_cast<uint64_t>(from.st_ino)};
  return 0;
}

}  // namespace

const std::size_t kHostPathLimit = PATH_MAX;
const bool kHostFoldsLetterCase = false;

int StatusOfPath(const std::string& path, FileStatus& status) {
  struct stat from {};
  return Take(Retried([&] { return stat(path.c_str(), &from); }), from, status);
}

int StatusOfLink(const std::string& path, FileStatus& status) {
  struct stat from {};
  return Take(Retried([&] { return lstat(path.c_str(), &from); }), from, status);
}

int StatusOfOpenFile(int fd, FileStatus& status) {
  struct stat from {};
  return Take(Retried([&] { return fstat(fd, &from); }), from, status);
}

int StatusInDirectory(int directoryFd, const std::string& name, FileStatus& status, bool ofLink) {
  struct stat from {};
  const int flags = ofLink ? AT_SYMLINK_NOFOLLOW : 0;
  return Take(Retried([&] { return fstatat(directoryFd, name.c_str(), &from, flags); }), from,
              status);
}

int BriefStatusOfPath(const std::string& path, FileStatus& status) {
  return StatusOfPath(path, status);
}

// The lookup starts at the descriptor, so it still finds the entry after the directory is renamed.
int BriefStatusInDirectory(int directoryFd, const std::string& /*directoryPath*/,
                           const std::string& name, FileStatus& status) {
  return StatusInDirectory(directoryFd, name, status);
}

}  // namespace faprobe
