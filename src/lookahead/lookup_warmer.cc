#include "lookahead/lookup_warmer.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "base/ascii_text.h"
#include "dos/dos_drives.h"
#include "dos/dos_name_rules.h"
#include "dos/dos_path_resolve.h"
#include "dos/host_directory.h"
#include "host/directory.h"
#include "host/host_error.h"

namespace faprobe {

namespace {

constexpr std::size_t kDriveCount = 26;

// Names of a listing read between two looks at one of its entries: fewer
// than one part of a listing holds (a part of 32 KiB holds a hundred names
// or more, with their attributes).
constexpr std::size_t kNamesBetweenLooks = 64;

// A stat that takes this long has waited for the storage.
constexpr std::chrono::microseconds kSlowStat{100};
// Slow stats in a row, after one that came back at once, that have a
// directory listed again (a single slow one may be a busy machine's), and
// the least time between two listings of one directory.
constexpr int kSlowStatsBeforeListing = 8;
constexpr std::chrono::milliseconds kLeastTimeBetweenListings{10};

std::shared_ptr<DirectoryIndex> Indexed(std::vector<std::string> entries) {
  std::sort(entries.begin(), entries.end());
  auto listing = std::make_shared<DirectoryIndex>();
  listing->names = std::move(entries);
  IndexFoldedNames(*listing);
  return listing;
}

std::string Joined(std::string_view directory, std::string_view name) {
  std::string path;
  JoinHostPath(directory, name, path);
  return path;
}

// The drive the path is on, its own or the current one, with the rest of
// the path after it; false when the lookup makes no call for the path.
bool TakeDrive(const DriveView& drives, std::string_view& rest, char& drive, bool& absolute) {
  bool explicitDrive = false;
  if (StartsWithDrive(rest)) {
    explicitDrive = true;
    drive = AsciiUpper(rest[0]);
    rest.remove_prefix(2);
    if (drives.roots[static_cast<std::size_t>(drive - 'A')].empty()) {
      return false;  // a drive that does not exist: the lookup makes no call
    }
  }
  absolute = !rest.empty() && IsDosSeparator(rest.front());
  if (!explicitDrive || !absolute) {
    if (!drives.haveCurrent) {
      return false;
    }
    if (!explicitDrive) {
      drive = drives.currentDrive;
    }
  }
  return true;
}

// The host names of the current directory, "/" between them.
void TakeCurrentNames(std::string_view current, std::vector<std::string>& names) {
  while (!current.empty()) {
    const std::size_t end = current.find('/');
    if (end != 0) {
      names.emplace_back(current.substr(0, end));
    }
    if (end == std::string_view::npos) {
      break;
    }
    current.remove_prefix(end + 1);
  }
}

// Each name of `rest` in its match form, "." and ".." taken as the lookup
// takes them; false for a bad name, a wildcard or a path that names a
// directory, where there is nothing worth warming.
bool TakePathNames(std::string_view rest, std::vector<std::string>& names) {
  for (;;) {
    std::size_t end = 0;
    while (end < rest.size() && !IsDosSeparator(rest[end])) {
      ++end;
    }
    const bool isLast = end == rest.size();
    const std::string_view name = rest.substr(0, end);
    bool isName = false;
    if (name.empty()) {
      if (!isLast) {
        return false;  // a bad directory name
      }
    } else if (name == ".") {
    } else if (name == "..") {
      if (!names.empty()) {
        names.pop_back();
      }
    } else {
      if (CheckDosName(name) != NameVerdict::kGood) {
        return false;
      }
      std::string match;
      AppendMatchName(name, match);
      names.push_back(std::move(match));
      isName = true;
    }
    if (isLast) {
      return isName;
    }
    rest.remove_prefix(end + 1);
  }
}

// Drive, colon, then "\" and each name.
std::size_t DosFormLength(const std::string& last, const std::vector<std::string>& names) {
  std::size_t length = 2 + 1 + last.size();
  for (const std::string& name : names) {
    length += 1 + name.size();
  }
  return length;
}

class RealHost final : public WarmerHost {
 public:
  // The same one call that the scan's lookups make of an entry: what it
  // warms is what they ask for, and on a host where a full status opens
  // the file (Windows) the workers do not hold the scan up with opens.
  int Stat(const std::string& path, FileStatus& status) override {
    return BriefStatusOfPath(path, status);
  }
  // Reads the listing with a look at one of its entries every few dozen
  // names: a file system that sends the entries' attributes with a listing
  // only where it sees lookups being made in the directory (the first part
  // of a listing, and the parts asked for after a lookup there) then sends
  // them with every part, and the lookups of the scan find them at hand
  // instead of each waiting for the server in turn. A look at an entry that
  // came with its attributes costs no wait.
  bool List(const std::string& path, std::vector<std::string>& names) override {
    // Each worker reads with a reader of its own.
    DirectoryReader reader;
    if (reader.Open(path) != 0) {
      return false;
    }
    names.clear();
    std::string_view name;
    std::optional<FileKind> kind;
    int err = 0;
    std::string entryPath;
    while (reader.Next(name, kind, err)) {
      names.emplace_back(name);
      if (names.size() % kNamesBetweenLooks == 0) {
        FileStatus status;
        JoinHostPath(path, names.back(), entryPath);
        (void)StatusOfLink(entryPath, status);
      }
    }
    return true;
  }
};

}  // namespace

WarmerHost& RealWarmerHost() {
  // Never destroyed: a worker left in a host call as the process ends may
  // still come back to it while the statics are taken down.
  static RealHost& host = *new RealHost;
  return host;
}

DriveView CurrentDriveView(DriveTable& drives) {
  DriveView view;
  drives.Refresh();
  for (std::size_t i = 0; i < kDriveCount; ++i) {
    view.roots[i].assign(drives.HostDirectory(static_cast<char>('A' + i)));
  }
  CurrentDosDirectory current{kHostRootDrive, {}};
  view.haveCurrent = drives.GetCurrentDosDirectory(current);
  view.currentDrive = current.drive;
  view.currentNames.assign(current.names);
  return view;
}

LookupWarmer::LookupWarmer(DriveView drives, WarmerHost& host, const Clock& clock)
    : drives_(std::move(drives)), host_(host), clock_(clock) {}

void LookupWarmer::Warm(std::string_view dosPath, const std::atomic<bool>& stop) noexcept {
  try {
    WarmPath(dosPath, stop);
  } catch (...) {
    // Out of memory, most likely: the lookup itself will make the calls.
  }
}

void LookupWarmer::WarmPath(std::string_view dosPath, const std::atomic<bool>& stop) {
  std::string_view rest = dosPath.substr(0, dosPath.find('\0'));
  char drive = kHostRootDrive;
  bool absolute = false;
  if (!TakeDrive(drives_, rest, drive, absolute)) {
    return;
  }
  // The names of the path as the lookup takes them: the current directory's
  // host names, then each name of the path in its match form.
  std::vector<std::string> names;
  if (!absolute && drives_.currentDrive == drive) {
    TakeCurrentNames(drives_.currentNames, names);
  }
  if (absolute) {
    rest.remove_prefix(1);
  }
  if (!TakePathNames(rest, names)) {
    return;
  }
  const std::string last = std::move(names.back());
  names.pop_back();
  if (DosFormLength(last, names) > kMaxDosPathLength) {
    return;  // the lookup makes no call for a path whose DOS form is too long
  }

  const std::string directory = HostDirectory(drive, names, stop);
  if (directory.empty() || stop.load(std::memory_order_relaxed)) {
    return;
  }
  const std::shared_ptr<const DirectoryIndex> listing = ListingOf(directory);
  if (listing == nullptr || stop.load(std::memory_order_relaxed)) {
    return;
  }
  // The entry the name stands for: the lookup stats it. A name with no
  // entry costs the lookup no call of its own once the directory is listed.
  const std::string* entry = MatchRecordName(*listing, last);
  if (entry == nullptr) {
    return;
  }
  FileStatus status;
  const int64_t started = clock_.Monotonic();
  (void)host_.Stat(Joined(directory, *entry), status);
  const bool slow = std::chrono::nanoseconds(clock_.Monotonic() - started) >= kSlowStat;
  if (!stop.load(std::memory_order_relaxed)) {
    NoteEntryStat(directory, slow, started);
  }
}

// A share that sends the entries' attributes with a listing keeps them for
// its cache time only. When a stat of an entry came back at once after the
// listing and the later ones wait for the storage, the share has let the
// attributes go: one worker lists the directory again, which brings them
// all back at the cost of one listing, where the scan would otherwise wait
// for each entry's lookup in turn. A directory whose listing brings no
// attributes (no stat after it came back at once) is not listed again; nor
// is one whose listing again was followed by a stat that waited: there the
// stat at hand was of an entry looked up before, and listing again only
// adds a listing's lookups to the storage's queue.
void LookupWarmer::NoteEntryStat(const std::string& hostDirectory, bool slow, int64_t started) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ListingState& state = listingStates_[hostDirectory];
    if (state.judging && started >= state.listedAt) {
      state.judging = false;  // the first stat begun after the listing again
      state.bringsNone = slow;
    }
    if (state.bringsNone) {
      return;
    }
    if (!slow) {
      state.fastSeen = true;
      state.slowInARow = 0;
      return;
    }
    if (!state.fastSeen || state.relisting || ++state.slowInARow < kSlowStatsBeforeListing ||
        std::chrono::nanoseconds(clock_.Monotonic() - state.listedAt) < kLeastTimeBetweenListings) {
      return;
    }
    state.relisting = true;
    state.fastSeen = false;  // the new listing shows again what it brings
    state.slowInARow = 0;
  }
  std::vector<std::string> entries;
  std::shared_ptr<DirectoryIndex> listing;
  if (host_.List(hostDirectory, entries)) {
    listing = Indexed(std::move(entries));
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  ListingState& state = listingStates_[hostDirectory];
  state.relisting = false;
  state.judging = true;
  state.listedAt = clock_.Monotonic();
  if (listing != nullptr) {
    listings_[hostDirectory] = std::move(listing);
  }
}

std::string LookupWarmer::HostDirectory(char drive, const std::vector<std::string>& names,
                                        const std::atomic<bool>& stop) {
  std::string key(1, drive);
  for (const std::string& name : names) {
    key.push_back('\\');
    key.append(name);
  }
  // One walk per directory: the other workers wait for it, as they would
  // wait for the storage that the walk is waiting for.
  const std::lock_guard<std::mutex> lock(mutex_);
  if (const auto known = directories_.find(key); known != directories_.end()) {
    return known->second;
  }
  // Each name as the lookup walks it: the exact spelling first, else the
  // directory's listing for a spelling in another letter case (the listing
  // alone where the host folds letter case).
  std::string directory(
      drive == kHostRootDrive
          ? std::string_view("/")
          : std::string_view(drives_.roots[static_cast<std::size_t>(drive - 'A')]));
  for (const std::string& name : names) {
    if (stop.load(std::memory_order_relaxed)) {
      return {};  // not kept: a later call may finish the walk
    }
    std::string candidate = Joined(directory, name);
    FileStatus status;
    const int exactError = kHostFoldsLetterCase ? kHostNoSuchEntry : host_.Stat(candidate, status);
    if (exactError != 0) {
      const bool missing = exactError == kHostNoSuchEntry;
      // After a host call, as before each: a batch ended meanwhile makes no
      // call more.
      if (stop.load(std::memory_order_relaxed)) {
        return {};
      }
      const std::shared_ptr<const DirectoryIndex> listing =
          missing ? ListLocked(directory) : nullptr;
      const std::string* found = listing == nullptr ? nullptr : MatchEntry(*listing, name);
      if (found == nullptr || (*found == name && !kHostFoldsLetterCase)) {
        directory.clear();
        break;
      }
      candidate = Joined(directory, *found);
      if (stop.load(std::memory_order_relaxed)) {
        return {};
      }
      if (host_.Stat(candidate, status) != 0) {
        directory.clear();
        break;
      }
    }
    if (status.kind != FileKind::kDirectory) {
      directory.clear();
      break;
    }
    directory = std::move(candidate);
  }
  directories_.emplace(std::move(key), directory);
  return directory;
}

std::shared_ptr<const DirectoryIndex> LookupWarmer::ListingOf(const std::string& hostDirectory) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return ListLocked(hostDirectory);
}

std::shared_ptr<const DirectoryIndex> LookupWarmer::ListLocked(const std::string& hostDirectory) {
  if (const auto known = listings_.find(hostDirectory); known != listings_.end()) {
    return known->second;
  }
  std::shared_ptr<DirectoryIndex> listing;
  std::vector<std::string> entries;
  if (host_.List(hostDirectory, entries)) {
    listing = Indexed(std::move(entries));
  }
  // A directory that cannot be listed is not tried again by this warmer.
  listings_.emplace(hostDirectory, listing);
  listingStates_[hostDirectory].listedAt = clock_.Monotonic();
  return listing;
}

}  // namespace faprobe
