#include "dos/directory_listing.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "host/host.h"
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
EntryKind KindOf(Host& host, const FileHandle& directory, const std::string& name,
                 std::optional<FileKind> listed) {
  if (listed) return KindOfStatus(*listed);
  const HostResult<FileStatus> followed = host.StatusInDirectory(directory, name, false);
  if (followed.ok()) return KindOfStatus(followed.value().kind);
  const HostResult<FileStatus> link = host.StatusInDirectory(directory, name, true);
  if (link.ok() && link.value().kind == FileKind::kLink) {
    return EntryKind::kBrokenLink;
  }
  return EntryKind::kOther;  // gone since it was listed
}

}  // namespace

bool DirectoryIdentity(Host& host, const std::string& hostPath, FileIdentity& identity,
                       int& hostError) {
  const HostResult<FileStatus> stated = host.StatusOfPath(hostPath);
  if (!stated.ok()) {
    hostError = stated.error();
    return false;
  }
  const FileStatus& status = stated.value();
  if (status.kind != FileKind::kDirectory) {
    hostError = kHostNotADirectory;
    return false;
  }
  identity = status.identity;
  return true;
}

int DirectoryListing::List(const std::string& hostPath) {
  entries_.clear();
  directory_.reset();
  HostResult<FileHandle> opened = host_.OpenDirectory(hostPath);
  if (!opened.ok()) return opened.error();
  directory_ = std::move(opened.value());
  const HostStatus listed = host_.ListOpenDirectory(
      directory_, [this](std::string_view name, std::optional<FileKind> kind) {
        std::string entry(name);
        const EntryKind entryKind = KindOf(host_, directory_, entry, kind);
        entries_.push_back({std::move(entry), entryKind});
      });
  if (!listed.ok()) {
    entries_.clear();
    return listed.error();
  }
  std::sort(entries_.begin(), entries_.end(),
            [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
  return 0;
}

bool DirectoryListing::Status(const std::string& name, EntryStatus& status) const {
  if (!directory_.isOpen()) return false;
  const HostResult<FileStatus> stated = host_.StatusInDirectory(directory_, name, false);
  if (!stated.ok()) return false;
  const FileStatus& host = stated.value();
  status.kind = KindOfStatus(host.kind);
  status.size = host.size;
  status.modified = WholeSeconds(host.modifiedNs);
  status.identity = host.identity;
  return true;
}

}  // namespace faprobe
