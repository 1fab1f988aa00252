// The entries of a host directory, indexed by name for the lookups.
//
// A directory is listed once and its index kept while the directory's
// brief status (host/file_status.h: its device, inode, modification and
// change times, or where the host tells no identity in one call, its
// modification and creation times) stays as it was; every use costs one
// stat of the directory. A listing taken within a timestamp
// tick or so of the directory's last change is not trusted (a change in the
// same tick would not show) and is made again at the next use. At
// most a few directories are kept, the least recently used one goes first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_handle.h"
#include "host/file_status.h"

namespace faprobe {

class Host;

// What a directory looked like when it was listed.
struct DirectoryStamp {
  FileIdentity identity;
  int64_t modifiedNs;
  int64_t changedNs;
};

bool SameStamp(const DirectoryStamp& a, const DirectoryStamp& b);
DirectoryStamp StampOf(const FileStatus& status);

struct FoldedHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const;
};

inline constexpr uint32_t kSeveralSpellings = 0x8000'0000u;
inline constexpr uint32_t kNoEntry = 0xFFFF'FFFFu;  // a free slot of a FoldedNameTable

// Lower-cased name -> the first entry in byte order that folds to it, with
// kSeveralSpellings set when more than one entry folds to it: a table of
// entry numbers with open addressing, its size a power of two and at least
// twice the entries, so that a lookup is a hash of the name and a probe or
// two, and the listing makes no allocation per entry.
struct FoldedNameTable {
  std::vector<uint32_t> slots;   // an entry number, or kNoEntry
  std::vector<uint32_t> hashes;  // the folded hash of each slot's entry
};

struct DirectoryIndex {
  std::string hostPath;  // empty for a slot not in use
  DirectoryStamp stamp{};
  bool trusted = false;            // listed long enough after the last change
  std::vector<std::string> names;  // in byte order, without "." and ".."
  FoldedNameTable firstByFolded;
  uint64_t lastUse = 0;
  uint64_t listing = 0;  // changes with every listing of the slot
  // The directory that was listed, held open (not open when it could not
  // be): once a stat of hostPath has shown the same directory, an entry in
  // it can be stat'ed through this, without walking the path once more.
  FileHandle directory;
};

// The directories listed so far, a few of them kept.
class DirectoryIndexes {
 public:
  explicit DirectoryIndexes(Host& host);
  ~DirectoryIndexes();
  DirectoryIndexes(const DirectoryIndexes&) = delete;
  DirectoryIndexes& operator=(const DirectoryIndexes&) = delete;

  // The index of `hostPath`, listed again when it changed or was not yet
  // trusted. Null when the directory cannot be stat'ed or listed, with the
  // host's error in `hostError`. The index stays valid until the next call;
  // its directory, when it holds one open, is the one that the stat of
  // `hostPath` made for this call found.
  const DirectoryIndex* IndexOf(const std::string& hostPath, int& hostError);

  // The index of `hostPath` as it was last listed, without a look at the
  // directory: a guess at what it holds, which may be out of date. Null
  // when none is kept.
  const DirectoryIndex* LastListingOf(const std::string& hostPath) const;

  struct State;  // the kept indexes; only host_directory.cc knows them

 private:
  std::unique_ptr<State> state_;
};

// Fills index.firstByFolded from index.names, in byte order. A pure
// function of the index, so an index of one's own may be built with it on
// any thread.
void IndexFoldedNames(DirectoryIndex& index);

// The entry that DOS name `name` (a match name) stands for: the one spelt
// exactly so, otherwise the first one that equals it without regard to
// ASCII letter case. Null when no entry matches.
const std::string* MatchEntry(const DirectoryIndex& index, std::string_view name);

// The entry that the name of a file record stands for: MatchEntry, and when
// that finds none and the name holds bytes above 127, MatchEntry of the
// name's code page 437 form in UTF-8 (a board copied onto a host that keeps
// its names in UTF-8), by the same letter-case rule.
const std::string* MatchRecordName(const DirectoryIndex& index, std::string_view name);
// The second half of that alone, for a caller whose MatchEntry found none:
// null at once for a name without bytes above 127.
const std::string* MatchUtf8Form(const DirectoryIndex& index, std::string_view name);

// `directory`, "/" and `name` into `out` (no second "/" after the root).
void JoinHostPath(std::string_view directory, std::string_view name, std::string& out);

}  // namespace faprobe
