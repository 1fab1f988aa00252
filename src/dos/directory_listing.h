// One listing of a host directory with the kind of each entry, for a
// judgement of everything a directory holds (not for the lookups, which
// keep indexes of their own in host_directory.h). The directory is held
// open while the listing lives, so the entries that need a closer look are
// stat'ed through it, in the directory that was listed.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "base/file_identity.h"
#include "host/file_handle.h"

namespace faprobe {

class Host;

// The identity of directory `hostPath`; false with the host's error in
// `hostError` when it cannot be stat'ed or is no directory.
bool DirectoryIdentity(Host& host, const std::string& hostPath, FileIdentity& identity,
                       int& hostError);

enum class EntryKind {
  kRegular,     // a regular file, or a symbolic link to one
  kDirectory,   // a directory, or a symbolic link to one
  kBrokenLink,  // a symbolic link that leads nowhere
  kOther,       // a device, FIFO or socket, or a link to one
};

struct ListedEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
};

// What a stat of an entry (following symbolic links) tells.
struct EntryStatus {
  EntryKind kind = EntryKind::kOther;  // never kBrokenLink: the stat found it
  int64_t size = 0;
  std::time_t modified = 0;
  FileIdentity identity;
};

class DirectoryListing {
 public:
  explicit DirectoryListing(Host& host) : host_(host) {}
  ~DirectoryListing() = default;
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // Lists `hostPath` (without "." and ".."), entries in byte order of
  // their names. Gives 0, or the host's error. An entry whose kind the
  // listing does not tell is stat'ed; the others are not.
  int List(const std::string& hostPath);
  const std::vector<ListedEntry>& Entries() const { return entries_; }
  // Stats entry `name` of the listed directory; false when that fails.
  bool Status(const std::string& name, EntryStatus& status) const;

 private:
  Host& host_;
  FileHandle directory_;  // the directory listed, held open
  std::vector<ListedEntry> entries_;
};

}  // namespace faprobe
