#include "dos/directory_listing.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

// The first eight bytes of a name as one number, so that most comparisons
// of the sort are one comparison of numbers. Names hold no NUL, so the
// zeros after a shorter name keep the byte order.
uint64_t LeadingBytes(std::string_view name) {
  uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key <<= 8;
    if (i < name.size()) key |= static_cast<uint8_t>(name[i]);
  }
  return key;
}

// Puts `entries` in byte order of their names: their numbers are sorted
// with the leading bytes of each name, and the entries moved once.
void SortByName(std::vector<ListedEntry>& entries) {
  std::vector<std::pair<uint64_t, uint32_t>> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    order.emplace_back(LeadingBytes(entries[i].name), static_cast<uint32_t>(i));
  }
  std::sort(order.begin(), order.end(), [&entries](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : entries[a.second].name < entries[b.second].name;
  });
  std::vector<ListedEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& [key, at] : order) sorted.push_back(std::move(entries[at]));
  entries.swap(sorted);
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
  SortByName(entries_);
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
