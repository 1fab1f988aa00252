#include "dos/directory_listing.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "host/directory.h"
#include "host/host_error.h"

namespace faprobe {

namespace {

EntryKind KindOfStatus(FileKind kind) {
  if (kind == FileKind::kRegular) return EntryKind::kRegular;
  if (kind == FileKind::kDirectory) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

// The kind as the listing tells it, or by a stat when it does not (a
// symbolic link, or a file system that gives no kinds).
EntryKind KindOf(int fd, const std::string& name, std::optional<FileKind> listed) {
  if (listed) return KindOfStatus(*listed);
  FileStatus status;
  if (StatusInDirectory(fd, name, status) == 0) return KindOfStatus(status.kind);
  if (StatusInDirectory(fd, name, status, true) == 0 && status.kind == FileKind::kLink) {
    return EntryKind::kBrokenLink;
  }
  return EntryKind::kOther;  // gone since it was listed
}

}  // namespace

bool DirectoryIdentity(const std::string& hostPath, FileIdentity& identity, int& hostError) {
  FileStatus status;
  if (const int err = StatusOfPath(hostPath, status); err != 0) {
    hostError = err;
    return false;
  }
  if (status.kind != FileKind::kDirectory) {
    hostError = kHostNotADirectory;
    return false;
  }
  identity = status.identity;
  return true;
}

DirectoryListing::~DirectoryListing() {
  if (fd_ >= 0) CloseDescriptor(fd_);
}

int DirectoryListing::List(const std::string& hostPath) {
  entries_.clear();
  if (fd_ >= 0) CloseDescriptor(fd_);
  int err = 0;
  fd_ = OpenDirectoryDescriptor(hostPath, err);
  if (fd_ < 0) return err;
  DirectoryReader reader;
  if (err = reader.OpenDescriptor(fd_); err != 0) return err;
  std::string_view name;
  std::optional<FileKind> kind;
  while (reader.Next(name, kind, err)) {
    std::string entry(name);
    const EntryKind entryKind = KindOf(fd_, entry, kind);
    entries_.push_back({std::move(entry), entryKind});
  }
  reader.Close();
  if (err != 0) {
    entries_.clear();
    return err;
  }
  std::sort(entries_.begin(), entries_.end(),
            [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
  return 0;
}

bool DirectoryListing::Status(const std::string& name, EntryStatus& status) const {
  FileStatus host;
  if (fd_ < 0 || StatusInDirectory(fd_, name, host) != 0) return false;
  status.kind = KindOfStatus(host.kind);
  status.size = host.size;
  status.modified = WholeSeconds(host.modifiedNs);
  status.identity = host.identity;
  return true;
}

}  // namespace faprobe
