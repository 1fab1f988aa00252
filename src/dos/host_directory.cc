#include "dos/host_directory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "base/ascii_text.h"
#include "base/cp437.h"
#include "dos/dos_name_rules.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/host_error.h"

namespace faprobe {

namespace {

// How many directory indexes are kept; the scan works through one
// directory at a time, so a few are plenty.
constexpr std::size_t kKeptDirectories = 8;

// A listing is trusted only when the directory's last change lies far
// enough before it: timestamps advance in ticks, and a change within the
// tick of the listing would leave the stamp as it was. A file system that
// keeps nanoseconds takes its stamps from the kernel's tick clock (at most
// 10 ms a tick); one whose stamps fall on whole milliseconds may count in
// seconds or two (FAT, some network file systems).
constexpr int64_t kFineTrustNanoseconds = 50'000'000;
constexpr int64_t kCoarseTrustNanoseconds = 3'000'000'000;
constexpr long kMillisecond = 1'000'000;

// The eight bytes of `word` with A to Z lower-cased: a byte below 0x80
// whose low seven bits lie from 'A' to 'Z' gets 0x20 added.
uint64_t FoldWord(uint64_t word) {
  constexpr uint64_t kOnes = ~uint64_t{0} / 255;
  constexpr uint64_t kHigh = kOnes * 0x80;
  const uint64_t low = word & (kOnes * 0x7F);
  const uint64_t fromA = low + kOnes * (0x80 - 'A');
  const uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
  const uint64_t upper = fromA & ~pastZ & ~word & kHigh;
  return word | (upper >> 2);
}

// The eight bytes of `text` from `at` as a word.
uint64_t WordAt(std::string_view text, std::size_t at) {
  uint64_t word = 0;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

// A text of fewer than eight bytes as a word, the rest 0.
uint64_t ShortWord(std::string_view text) {
  uint64_t word = 0;
  for (std::size_t i = text.size(); i > 0; --i) {
    word = (word << 8) | static_cast<uint8_t>(text[i - 1]);
  }
  return word;
}

// Calls `take` with each word of a name: eight bytes at a time, the last
// eight overlapping the ones before; a name shorter than that as one word.
template <typename Take>
bool ForEachWord(std::string_view name, Take take) {
  const std::size_t size = name.size();
  if (size < sizeof(uint64_t)) return take(ShortWord(name), 0);
  for (std::size_t at = 0; at + sizeof(uint64_t) < size; at += sizeof(uint64_t)) {
    if (!take(WordAt(name, at), at)) return false;
  }
  return take(WordAt(name, size - sizeof(uint64_t)), size - sizeof(uint64_t));
}

// A hash of the name with A to Z lower-cased, eight bytes at a time: one
// hash for all the spellings of a name that differ only in letter case.
uint32_t FoldedNameHash(std::string_view name) {
  uint64_t hash = 0x9E3779B97F4A7C15u ^ name.size();
  ForEachWord(name, [&hash](uint64_t word, std::size_t) {
    hash = (hash ^ FoldWord(word)) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 29;
    return true;
  });
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// Whether the two names are the same with A to Z lower-cased, eight
// bytes at a time: words that are the same need no folding.
bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return ForEachWord(a, [b](uint64_t wordA, std::size_t at) {
    const uint64_t wordB = b.size() < sizeof(uint64_t) ? ShortWord(b) : WordAt(b, at);
    return wordA == wordB || FoldWord(wordA) == FoldWord(wordB);
  });
}

// Whether the directory held open (`held`, its full status) is the one
// that the brief status of its path showed: the same identity, where the
// brief status tells one, else the same kind and last change of content.
bool HeldIsStatused(const FileStatus& held, const FileStatus& brief) {
  if (brief.identity != FileIdentity{}) return held.identity == brief.identity;
  return held.kind == brief.kind && held.modifiedNs == brief.modifiedNs;
}

bool ListingTrusted(int64_t listedAtNs, int64_t lastChangeNs) {
  const int64_t margin =
      lastChangeNs % kMillisecond != 0 ? kFineTrustNanoseconds : kCoarseTrustNanoseconds;
  return listedAtNs - lastChangeNs > margin;
}

}  // namespace

struct DirectoryIndexes::State {
  explicit State(Host& theHost) : host(theHost) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() = default;
  Host& host;
  std::array<DirectoryIndex, kKeptDirectories> slots{};
  uint64_t uses = 0;
  uint64_t listings = 0;
  std::vector<std::pair<uint64_t, uint32_t>> order;  // reused by SortNames
  std::vector<std::string> sorted;
  DirectoryIndex* recent = nullptr;  // the slot used last
};

namespace {

using IndexCache = DirectoryIndexes::State;

// The first eight bytes of a name as one number, so that most comparisons
// of the sort are one comparison of numbers. Names hold no NUL, so the
// zeros after a shorter name keep the byte order.
uint64_t LeadingBytes(const std::string& name) {
  uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key <<= 8;
    if (i < name.size()) {
      key |= static_cast<uint8_t>(name[i]);
    }
  }
  return key;
}

// Puts `names` in byte order.
void SortNames(std::vector<std::string>& names, IndexCache& cache) {
  std::vector<std::pair<uint64_t, uint32_t>>& order = cache.order;
  order.clear();
  order.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    order.emplace_back(LeadingBytes(names[i]), static_cast<uint32_t>(i));
  }
  std::sort(order.begin(), order.end(), [&names](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : names[a.second] < names[b.second];
  });
  std::vector<std::string>& sorted = cache.sorted;
  sorted.clear();
  sorted.reserve(names.size());
  for (const auto& [key, at] : order) {
    sorted.push_back(std::move(names[at]));
  }
  names.swap(sorted);
}

// The directory's own slot, else an empty one, else the least recently used.
DirectoryIndex* FindSlot(IndexCache& cache, const std::string& hostPath) {
  DirectoryIndex* slot = cache.slots.data();
  for (DirectoryIndex& candidate : cache.slots) {
    if (candidate.hostPath == hostPath) {
      return &candidate;
    }
    if (candidate.lastUse < slot->lastUse) {
      slot = &candidate;
    }
  }
  return slot;
}

// Closes the directory the slot holds open, if any.
void Release(DirectoryIndex& index) { index.directory.reset(); }

// Lists the directory into `index`; 0, or the host's error.
int List(DirectoryIndex& index, IndexCache& cache) {
  ++cache.listings;
  index.listing = cache.listings;
  index.names.clear();
  index.firstByFolded.slots.clear();
  index.firstByFolded.hashes.clear();
  Release(index);
  std::vector<std::string>& names = index.names;
  HostResult<FileHandle> listed = cache.host.ListDirectory(
      index.hostPath, [&names](std::string_view name, std::optional<FileKind> /*kind*/) {
        names.emplace_back(name);
      });
  if (!listed.ok()) {
    index.names.clear();
    return listed.error();
  }
  // The listed directory, kept for the stats of its entries. Without it
  // (no descriptor left), they are made through the whole path.
  index.directory = std::move(listed.value());
  SortNames(index.names, cache);
  IndexFoldedNames(index);
  return 0;
}

}  // namespace

std::size_t FoldedHash::operator()(std::string_view text) const {
  return std::hash<std::string_view>{}(text);
}

bool SameStamp(const DirectoryStamp& a, const DirectoryStamp& b) {
  return a.identity == b.identity && a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
}

DirectoryStamp StampOf(const FileStatus& status) {
  return {status.identity, status.modifiedNs, status.changedNs};
}

DirectoryIndexes::DirectoryIndexes(Host& host) : state_(std::make_unique<State>(host)) {}

DirectoryIndexes::~DirectoryIndexes() = default;

const DirectoryIndex* DirectoryIndexes::IndexOf(const std::string& hostPath, int& hostError) {
  IndexCache& cache = *state_;
  // The one call of every use: what it shows is compared with what the
  // same call showed when the directory was listed.
  const HostResult<FileStatus> stated = cache.host.BriefStatusOfPath(hostPath);
  if (!stated.ok()) {
    hostError = stated.error();
    return nullptr;
  }
  const FileStatus& status = stated.value();
  if (status.kind != FileKind::kDirectory) {
    hostError = kHostNotADirectory;
    return nullptr;
  }
  const DirectoryStamp stamp = StampOf(status);

  DirectoryIndex* slot = cache.recent;
  if (slot == nullptr || slot->hostPath != hostPath) {
    slot = FindSlot(cache, hostPath);
    if (slot->hostPath != hostPath) {
      slot->hostPath = hostPath;
      slot->trusted = false;
    }
  }
  cache.recent = slot;
  DirectoryIndex& index = *slot;
  index.lastUse = ++cache.uses;
  if (index.trusted && SameStamp(index.stamp, stamp)) {
    return &index;
  }
  // Taken after the status and before the listing, which then holds every
  // change that the status showed.
  const int64_t now = WallClockNanoseconds();
  if (const int err = List(index, cache); err != 0) {
    hostError = err;
    Release(index);
    index.hostPath.clear();
    index.trusted = false;
    index.lastUse = 0;
    return nullptr;
  }
  index.stamp = stamp;
  // The directory listed must be the one the stat found: one put in its
  // place between the two is not held.
  if (index.directory.isOpen()) {
    const HostResult<FileStatus> held = cache.host.StatusOfOpenFile(index.directory);
    if (!held.ok() || !HeldIsStatused(held.value(), status)) Release(index);
  }
  index.trusted = ListingTrusted(now, std::max(status.modifiedNs, status.changedNs));
  return &index;
}

const DirectoryIndex* DirectoryIndexes::LastListingOf(const std::string& hostPath) const {
  const IndexCache& cache = *state_;
  if (cache.recent != nullptr && !hostPath.empty() && cache.recent->hostPath == hostPath) {
    return cache.recent;
  }
  for (const DirectoryIndex& slot : cache.slots) {
    if (!slot.hostPath.empty() && slot.hostPath == hostPath) {
      return &slot;
    }
  }
  return nullptr;
}

void IndexFoldedNames(DirectoryIndex& index) {
  FoldedNameTable& table = index.firstByFolded;
  std::size_t size = 16;
  while (size < 2 * index.names.size()) size *= 2;
  table.slots.assign(size, kNoEntry);
  table.hashes.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < index.names.size(); ++i) {
    const std::string& name = index.names[i];
    const uint32_t hash = FoldedNameHash(name);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      uint32_t& slot = table.slots[at];
      if (slot == kNoEntry) {
        slot = static_cast<uint32_t>(i);
        table.hashes[at] = hash;
        break;
      }
      if (table.hashes[at] == hash && SameFolded(index.names[slot & ~kSeveralSpellings], name)) {
        slot |= kSeveralSpellings;
        break;
      }
    }
  }
}

const std::string* MatchEntry(const DirectoryIndex& index, std::string_view name) {
  // Host names are at most NAME_MAX bytes; a longer one is not looked for.
  constexpr std::size_t kLongestName = 256;
  const FoldedNameTable& table = index.firstByFolded;
  if (name.size() > kLongestName || table.slots.empty()) return nullptr;
  const uint32_t hash = FoldedNameHash(name);
  const std::size_t mask = table.slots.size() - 1;
  uint32_t found = kNoEntry;
  for (std::size_t at = hash & mask; table.slots[at] != kNoEntry; at = (at + 1) & mask) {
    const uint32_t slot = table.slots[at];
    if (table.hashes[at] == hash && SameFolded(index.names[slot & ~kSeveralSpellings], name)) {
      found = slot;
      break;
    }
  }
  if (found == kNoEntry) {
    return nullptr;
  }
  const std::string& first = index.names[found & ~kSeveralSpellings];
  if ((found & kSeveralSpellings) != 0 && first != name) {
    // Another spelling that folds the same may be the exact one.
    const auto exact = std::lower_bound(index.names.begin(), index.names.end(), name);
    if (exact != index.names.end() && *exact == name) {
      return &*exact;
    }
  }
  return &first;
}

const std::string* MatchRecordName(const DirectoryIndex& index, std::string_view name) {
  if (const std::string* entry = MatchEntry(index, name)) return entry;
  return MatchUtf8Form(index, name);
}

const std::string* MatchUtf8Form(const DirectoryIndex& index, std::string_view name) {
  if (!HasHighBytes(name)) return nullptr;
  std::string converted;
  AppendCp437AsUtf8(name, converted);
  return MatchEntry(index, converted);
}

void JoinHostPath(std::string_view directory, std::string_view name, std::string& out) {
  out.assign(directory);
  if (out.empty() || out.back() != '/') {  // a root ("/", "C:/") ends with one
    out.push_back('/');
  }
  out.append(name);
}

}  // namespace faprobe
