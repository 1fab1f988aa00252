#include "dos/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace faprobe {

namespace {

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kRegular;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

// The kind as the listing tells it, or by a stat when it does not (a
// symbolic link, or a file system that gives no kinds).
EntryKind KindOf(int fd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return EntryKind::kRegular;
    case DT_DIR:
      return EntryKind::kDirectory;
    case DT_LNK:
    case DT_UNKNOWN:
      break;
    default:
      return EntryKind::kOther;
  }
  struct stat status {};
  if (fstatat(fd, entry.d_name, &status, 0) == 0) return KindOfMode(status.st_mode);
  if (fstatat(fd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
    return EntryKind::kBrokenLink;
  }
  return EntryKind::kOther;  // gone since it was listed
}

}  // namespace

bool DirectoryIdentity(const std::string& hostPath, FileIdentity& identity, int& hostError) {
  struct stat status {};
  if (stat(hostPath.c_str(), &status) != 0) {
    hostError = errno;
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    hostError = ENOTDIR;
    return false;
  }
  identity = {status.st_dev, status.st_ino};
  return true;
}

DirectoryListing::~DirectoryListing() {
  if (fd_ >= 0) close(fd_);
}

int DirectoryListing::List(const std::string& hostPath) {
  entries_.clear();
  if (fd_ >= 0) close(fd_);
  fd_ = open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return errno;
  const int listed = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  DIR* dir = listed < 0 ? nullptr : fdopendir(listed);
  if (dir == nullptr) {
    const int err = errno;
    if (listed >= 0) close(listed);
    return err;
  }
  int readError = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      readError = errno;
      break;
    }
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    entries_.push_back({std::string(name), KindOf(fd_, *entry)});
  }
  closedir(dir);
  if (readError != 0) {
    entries_.clear();
    return readError;
  }
  std::sort(entries_.begin(), entries_.end(),
            [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
  return 0;
}

bool DirectoryListing::Status(const std::string& name, EntryStatus& status) const {
  struct stat host {};
  if (fd_ < 0 || fstatat(fd_, name.c_str(), &host, 0) != 0) return false;
  status.size = host.st_size;
  status.modified = host.st_mtim.tv_sec;
  status.identity = {host.st_dev, host.st_ino};
  return true;
}

}  // namespace faprobe
