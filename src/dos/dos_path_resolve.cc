#include "dos/dos_path_resolve.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <unordered_map>

#include "base/ascii_text.h"
#include "base/host_error.h"
#include "dos/dos_drives.h"
#include "dos/dos_name_rules.h"
#include "dos/host_directory.h"

namespace faprobe {

namespace {

// How many resolved directories are kept before all are dropped.
constexpr std::size_t kKeptDirectoryPaths = 4096;

// How long a directory reached through names in another letter case is
// used before the directories where those names were matched are looked
// at again. A directory that goes away shows at once (its host path fails);
// this only holds back a newly made directory whose spelling would now win.
constexpr int64_t kRecheckNanoseconds = 100'000'000;

int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A directory where a name was matched in another letter case, as it was.
struct MatchedInDirectory {
  std::string hostPath;
  DirectoryStamp stamp;
};

struct KeptDirectory {
  std::string hostPath;
  std::vector<MatchedInDirectory> checks;
  int64_t checkedAt = 0;  // monotonic time of the last look at `checks`
};

struct PathCache {
  std::unordered_map<std::string, KeptDirectory, FoldedHash, std::equal_to<>> kept;
  uint64_t driveGeneration = 0;
  uint64_t version = 0;  // changes whenever an entry of `kept` is made or dropped
  std::string candidate;
  std::vector<MatchedInDirectory> checks;
};

PathCache& Cache() {
  static PathCache cache;
  return cache;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void PushName(ResolvedDosPath& out, std::string_view name, bool asGiven) {
  out.key.push_back('\\');
  const std::size_t start = out.key.size();
  if (asGiven) {
    out.key.append(name);
  } else {
    AppendMatchName(name, out.key);
  }
  out.names.emplace_back(static_cast<uint32_t>(start),
                         static_cast<uint32_t>(out.key.size() - start));
}

void PopName(ResolvedDosPath& out) {
  if (!out.names.empty()) {
    out.key.resize(out.names.back().first - 1);
    out.names.pop_back();
  }
}

bool ChecksHold(const std::vector<MatchedInDirectory>& checks) {
  for (const MatchedInDirectory& check : checks) {
    struct stat status {};
    if (stat(check.hostPath.c_str(), &status) != 0 ||
        !SameStamp(check.stamp, {status.st_dev, status.st_ino, status.st_mtim, status.st_ctim})) {
      return false;
    }
  }
  return true;
}

void Fail(ResolvedDosPath& out, PathFault fault, int hostError = 0) {
  out.fault = fault;
  out.hostError = hostError;
}

// A failed host call during the walk: a name that is not there is a
// missing directory, anything else is the host's error.
void FailFromHost(ResolvedDosPath& out, int hostError) {
  if (IsMissingEntryError(hostError)) {
    Fail(out, PathFault::kMissingDirectory, hostError);
  } else {
    Fail(out, PathFault::kHostError, hostError);
  }
}

// Finds the host directory of out.names, one name after the other.
void Walk(ResolvedDosPath& out, PathCache& cache) {
  std::string& directory = out.hostDirectory;
  directory.assign(DriveStartDirectory(out.drive));
  cache.checks.clear();
  bool trusted = true;
  for (const auto& [offset, length] : out.names) {
    const std::string_view name = std::string_view(out.key).substr(offset, length);
    JoinHostPath(directory, name, cache.candidate);
    struct stat status {};
    if (stat(cache.candidate.c_str(), &status) != 0) {
      const int exactError = errno;
      if (!IsMissingEntryError(exactError)) {
        Fail(out, PathFault::kHostError, exactError);
        return;
      }
      int hostError = 0;
      const DirectoryIndex* index = IndexOfDirectory(directory, hostError);
      if (index == nullptr) {
        FailFromHost(out, hostError);
        return;
      }
      const std::string* entry = MatchEntry(*index, name);
      if (entry == nullptr || *entry == name) {
        Fail(out, PathFault::kMissingDirectory, ENOENT);
        return;
      }
      cache.checks.push_back({directory, index->stamp});
      trusted = trusted && index->trusted;
      JoinHostPath(directory, *entry, cache.candidate);
      if (stat(cache.candidate.c_str(), &status) != 0) {
        FailFromHost(out, errno);
        return;
      }
    }
    if (!S_ISDIR(status.st_mode)) {
      Fail(out, PathFault::kMissingDirectory, ENOTDIR);
      return;
    }
    directory.swap(cache.candidate);
  }
  if (trusted) {
    if (cache.kept.size() >= kKeptDirectoryPaths) {
      cache.kept.clear();
    }
    ++cache.version;
    KeptDirectory& kept = cache.kept[out.key];
    kept.hostPath = directory;
    kept.checks = cache.checks;
    kept.checkedAt = MonotonicNanoseconds();
  }
}

// Takes one name of the path into out.key; false with out.fault set when
// the name is bad. `isLast` marks the name after the last separator.
bool TakeName(ResolvedDosPath& out, std::string_view name, bool isLast, bool& lastIsName) {
  lastIsName = false;
  if (name.empty()) {
    if (!isLast) {
      Fail(out, PathFault::kBadDirectoryName);
      return false;
    }
  } else if (name == ".") {
    // stays where it is
  } else if (name == "..") {
    PopName(out);
  } else {
    const NameVerdict verdict = CheckDosName(name);
    if (verdict == NameVerdict::kBad || (verdict == NameVerdict::kWildcard && !isLast)) {
      Fail(out, isLast ? PathFault::kBadLastName : PathFault::kBadDirectoryName);
      return false;
    }
    out.wildcard = verdict == NameVerdict::kWildcard;
    PushName(out, name, false);
    lastIsName = true;
    if (isLast) {
      out.lastAsGiven.assign(name);
    }
  }
  return true;
}

// The text after the last separator of `text`.
std::string_view LastPart(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && !IsSeparator(text[start - 1])) {
    --start;
  }
  return text.substr(start);
}

}  // namespace

void ResolveDosPath(std::string_view dosPath, bool useKept, ResolvedDosPath& out) {
  out.fault = PathFault::kNone;
  out.hostError = 0;
  out.wildcard = false;
  out.fromCache = false;
  out.hostDirectory.clear();
  out.lastName.clear();
  out.lastAsGiven.clear();
  out.key.clear();
  out.names.clear();

  PathCache& cache = Cache();
  const uint64_t generation = RefreshDriveTable();
  if (generation != cache.driveGeneration) {
    cache.kept.clear();
    ++cache.version;
    cache.driveGeneration = generation;
  }

  std::string_view rest = dosPath;
  bool explicitDrive = false;
  char drive = kHostRootDrive;
  if (rest.size() >= 2 && rest[1] == ':' && IsAsciiLetter(rest[0])) {
    explicitDrive = true;
    drive = AsciiUpper(rest[0]);
    rest.remove_prefix(2);
    if (DriveHostDirectory(drive).empty()) {
      Fail(out, PathFault::kUnmappedDrive);
      return;
    }
  }
  const bool absolute = !rest.empty() && IsSeparator(rest.front());
  CurrentDosDirectory current{kHostRootDrive, {}};
  const bool usesCurrent = !explicitDrive || !absolute;
  if (usesCurrent) {
    if (!GetCurrentDosDirectory(current)) {
      Fail(out, PathFault::kMissingDirectory, ENOENT);
      return;
    }
    if (!explicitDrive) {
      drive = current.drive;
    }
  }
  out.drive = drive;

  // The names before the last one are the same for every file of an area:
  // when the text up to the last separator, the drive table and the current
  // directory it was taken with are as last time, its names are taken over.
  const std::string_view lastPart = LastPart(rest);
  const std::string_view directoryText = dosPath.substr(0, dosPath.size() - lastPart.size());
  DirectoryPart& known = out.directoryPart;
  const bool sameContext =
      known.usesCurrent == usesCurrent && (!usesCurrent || (known.currentDrive == current.drive &&
                                                            known.currentNames == current.names));
  const bool reused =
      known.valid && known.generation == generation && sameContext && known.text == directoryText;
  if (reused) {
    out.key.assign(known.key);
    out.names.assign(known.names.begin(), known.names.end());
    rest = lastPart;
  } else {
    known.valid = false;
    known.kept = nullptr;
    out.key.push_back(drive);
    if (!absolute && current.drive == drive) {
      // The current directory: host names that DOS took already.
      std::string_view names = current.names;
      while (!names.empty()) {
        const std::size_t end = names.find('/');
        if (end != 0) {
          PushName(out, names.substr(0, end), true);
        }
        if (end == std::string_view::npos) {
          break;
        }
        names.remove_prefix(end + 1);
      }
    }
    if (absolute) {
      rest.remove_prefix(1);
    }
    bool ignored = false;
    while (rest.size() > lastPart.size()) {
      std::size_t end = 0;
      while (!IsSeparator(rest[end])) {
        ++end;
      }
      if (!TakeName(out, rest.substr(0, end), false, ignored)) {
        return;
      }
      rest.remove_prefix(end + 1);
    }
    known.text.assign(directoryText);
    known.usesCurrent = usesCurrent;
    known.currentDrive = current.drive;
    known.currentNames.assign(current.names);
    known.generation = generation;
    known.key.assign(out.key);
    known.names.assign(out.names.begin(), out.names.end());
    known.valid = true;
  }
  bool lastIsName = false;
  if (!TakeName(out, rest, true, lastIsName)) {
    return;
  }
  if (lastIsName) {
    const auto [offset, length] = out.names.back();
    out.lastName.assign(out.key, offset, length);
    PopName(out);
  }

  // Drive, colon, then "\" and each name.
  std::size_t dosLength = 2 + out.key.size() - 1;
  if (!out.lastName.empty()) {
    dosLength += 1 + out.lastName.size();
  }
  if (dosLength == 2) {
    dosLength = 3;
  }
  if (dosLength > kMaxDosPathLength) {
    Fail(out, PathFault::kTooLong);
    return;
  }

  if (useKept) {
    // The kept directory found for the same directory part last time, while
    // nothing was kept or dropped since.
    DirectoryPart& part = out.directoryPart;
    KeptDirectory* same = nullptr;
    if (reused && lastIsName && part.keptVersion == cache.version) {
      same = static_cast<KeptDirectory*>(part.kept);
    }
    const auto kept =
        same != nullptr ? cache.kept.end() : cache.kept.find(std::string_view(out.key));
    if (same != nullptr || kept != cache.kept.end()) {
      KeptDirectory& entry = same != nullptr ? *same : kept->second;
      if (lastIsName) {
        part.kept = &entry;
        part.keptVersion = cache.version;
      }
      bool holds = true;
      if (!entry.checks.empty()) {
        const int64_t now = MonotonicNanoseconds();
        if (now - entry.checkedAt >= kRecheckNanoseconds) {
          holds = ChecksHold(entry.checks);
          entry.checkedAt = now;
        }
      }
      if (holds) {
        out.hostDirectory = entry.hostPath;
        out.fromCache = true;
        return;
      }
      cache.kept.erase(same != nullptr ? cache.kept.find(std::string_view(out.key)) : kept);
      ++cache.version;
    }
  }
  Walk(out, cache);
}

void ForgetResolvedDirectory(const ResolvedDosPath& resolved) {
  const auto kept = Cache().kept.find(std::string_view(resolved.key));
  if (kept != Cache().kept.end()) {
    Cache().kept.erase(kept);
    ++Cache().version;
  }
}

void ForgetDosPathCaches() {
  Cache().kept.clear();
  ++Cache().version;
  ForgetDirectoryIndexes();
}

}  // namespace faprobe
