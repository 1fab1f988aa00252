#include "dos/dos_path_resolve.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ascii_text.h"
#include "base/byte_scan.h"
#include "dos/dos_drives.h"
#include "dos/dos_name_rules.h"
#include "dos/host_directory.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/host_error.h"

namespace faprobe {

namespace {

// How many resolved directories are kept before all are dropped.
constexpr std::size_t kKeptDirectoryPaths = 4096;

// How long a directory reached through names in another letter case is
// used before the directories where those names were matched are looked
// at again. A directory that goes away shows at once (its host path fails);
// this only holds back a newly made directory whose spelling would now win.
constexpr int64_t kRecheckNanoseconds = 100'000'000;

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

// Offset and length of each name in ResolvedDosPath::directoryKey.
using NameSpans = std::vector<std::pair<uint32_t, uint32_t>>;

// The names before the last one, as the last resolve took them: the same
// for every file of an area, so they are taken over when the text up to
// the last separator and the current directory are as they were then.
struct DirectoryPart {
  bool valid = false;
  std::string text;          // the path up to and with its last separator
  bool usesCurrent = false;  // the current drive or directory went into it
  char currentDrive = '\0';
  std::string currentNames;
  std::string key;
  NameSpans names;
  std::size_t fromCurrent = 0;    // of `names`, those of the current directory
  KeptDirectory* kept = nullptr;  // the kept directory it was found as
  uint64_t keptVersion = 0;       // of the kept directories when it was
};

// Where a path starts: its drive, whether it is absolute, and the current
// directory when the path uses it.
struct PathStart {
  std::string_view rest;  // the path after its drive
  char drive = kHostRootDrive;
  bool absolute = false;
  bool usesCurrent = false;
  CurrentDosDirectory current{kHostRootDrive, {}};
};

}  // namespace

struct DosPathResolver::State {
  State(Host& theHost, DriveTable& driveTable, DirectoryIndexes& indexes)
      : host(theHost), drives(driveTable), directories(indexes) {}

  Host& host;
  DriveTable& drives;
  DirectoryIndexes& directories;
  std::unordered_map<std::string, KeptDirectory, FoldedHash, std::equal_to<>> kept;
  uint64_t version = 0;  // changes whenever an entry of `kept` is made or dropped
  DirectoryPart known;
  // Work space, kept between calls so that its storage is reused.
  NameSpans names;
  // How many of `names`, from the first, are the current directory's: the
  // host's depth, which does not count against the DOS length limit.
  std::size_t fromCurrent = 0;
  std::string candidate;
  std::vector<MatchedInDirectory> checks;
};

namespace {

using State = DosPathResolver::State;

void PushName(State& s, ResolvedDosPath& out, std::string_view name, bool asGiven) {
  std::string& key = out.directoryKey;
  key.push_back('\\');
  const std::size_t start = key.size();
  if (asGiven) {
    key.append(name);
  } else {
    AppendMatchName(name, key);
  }
  s.names.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(key.size() - start));
}

void PopName(State& s, ResolvedDosPath& out) {
  if (!s.names.empty()) {
    out.directoryKey.resize(s.names.back().first - 1);
    s.names.pop_back();
    s.fromCurrent = std::min(s.fromCurrent, s.names.size());
  }
}

bool ChecksHold(Host& host, const std::vector<MatchedInDirectory>& checks) {
  for (const MatchedInDirectory& check : checks) {
    // The stamps are of the directory index's own brief status.
    const HostResult<FileStatus> status = host.BriefStatusOfPath(check.hostPath);
    if (!status.ok() || !SameStamp(check.stamp, StampOf(status.value()))) {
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

void ClearResult(State& s, ResolvedDosPath& out) {
  out.fault = PathFault::kNone;
  out.hostError = 0;
  out.wildcard = false;
  out.fromCache = false;
  out.hostDirectory.clear();
  out.lastName.clear();
  out.lastAsGiven.clear();
  // directoryKey is made again by the resolve (and taken over as it is
  // when it already holds the directory part's key).
  s.names.clear();
  s.fromCurrent = 0;
}

// The drive of the path, or the current one; false with out.fault set
// when the drive is not mapped or the current directory cannot be had.
bool TakeStart(State& s, std::string_view dosPath, PathStart& start, ResolvedDosPath& out) {
  start.rest = dosPath;
  bool explicitDrive = false;
  if (StartsWithDrive(dosPath)) {
    explicitDrive = true;
    start.drive = AsciiUpper(dosPath[0]);
    start.rest.remove_prefix(2);
    if (s.drives.HostDirectory(start.drive).empty()) {
      Fail(out, PathFault::kUnmappedDrive);
      return false;
    }
  }
  start.absolute = !start.rest.empty() && IsDosSeparator(start.rest.front());
  start.usesCurrent = !explicitDrive || !start.absolute;
  if (start.usesCurrent) {
    if (!s.drives.GetCurrentDosDirectory(start.current)) {
      Fail(out, PathFault::kMissingDirectory, kHostNoSuchEntry);
      return false;
    }
    if (!explicitDrive) start.drive = start.current.drive;
  }
  out.drive = start.drive;
  return true;
}

// The text after the last separator of `text`, eight bytes at a time
// from the end while none of them is a separator.
std::string_view LastPart(std::string_view text) {
  using namespace byte_scan;
  std::size_t start = text.size();
  while (start >= sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + start - sizeof word, sizeof word);
    if ((BytesEqual(word, '\\') | BytesEqual(word, '/')) != 0) break;
    start -= sizeof word;
  }
  while (start > 0 && !IsDosSeparator(text[start - 1])) {
    --start;
  }
  return text.substr(start);
}

// Takes one name of the path into out.directoryKey; false with out.fault
// set when the name is bad. `isLast` marks the name after the last
// separator; `lastIsName` tells whether it was a name (not "", "." or "..").
bool TakeName(State& s, ResolvedDosPath& out, std::string_view name, bool isLast,
              bool& lastIsName) {
  lastIsName = false;
  if (name.empty()) {
    if (!isLast) {
      Fail(out, PathFault::kBadDirectoryName);
      return false;
    }
  } else if (name == ".") {
    // stays where it is
  } else if (name == "..") {
    PopName(s, out);
  } else {
    const NameVerdict verdict = CheckDosName(name);
    if (verdict == NameVerdict::kBad || (verdict == NameVerdict::kWildcard && !isLast)) {
      Fail(out, isLast ? PathFault::kBadLastName : PathFault::kBadDirectoryName);
      return false;
    }
    out.wildcard = verdict == NameVerdict::kWildcard;
    PushName(s, out, name, false);
    lastIsName = true;
    if (isLast) {
      out.lastAsGiven.assign(name);
    }
  }
  return true;
}

// Takes over the directory names of the last resolve when they are the
// same; false when they are not.
bool ReuseDirectoryPart(State& s, std::string_view directoryText, const PathStart& start,
                        ResolvedDosPath& out) {
  const DirectoryPart& known = s.known;
  const bool sameContext = known.usesCurrent == start.usesCurrent &&
                           (!start.usesCurrent || (known.currentDrive == start.current.drive &&
                                                   known.currentNames == start.current.names));
  if (!known.valid || !sameContext || known.text != directoryText) {
    return false;
  }
  if (out.directoryKey != known.key) out.directoryKey.assign(known.key);
  s.names.assign(known.names.begin(), known.names.end());
  s.fromCurrent = known.fromCurrent;
  return true;
}

// The names of the current directory that the path starts from: host
// names that DOS took already.
void TakeCurrentNames(State& s, std::string_view names, ResolvedDosPath& out) {
  while (!names.empty()) {
    const std::size_t end = names.find('/');
    if (end != 0) {
      PushName(s, out, names.substr(0, end), true);
      ++s.fromCurrent;
    }
    if (end == std::string_view::npos) {
      break;
    }
    names.remove_prefix(end + 1);
  }
}

// Reads the names before the last one and keeps them for the next
// resolve; false with out.fault set when one of them is bad.
bool ParseDirectoryPart(State& s, std::string_view directoryText, std::string_view lastPart,
                        const PathStart& start, ResolvedDosPath& out) {
  DirectoryPart& known = s.known;
  known.valid = false;
  known.kept = nullptr;
  out.directoryKey.assign(1, start.drive);
  if (!start.absolute && start.current.drive == start.drive) {
    TakeCurrentNames(s, start.current.names, out);
  }
  std::string_view rest = start.rest;
  if (start.absolute) {
    rest.remove_prefix(1);
  }
  bool ignored = false;
  while (rest.size() > lastPart.size()) {
    std::size_t end = 0;
    while (!IsDosSeparator(rest[end])) {
      ++end;
    }
    if (!TakeName(s, out, rest.substr(0, end), false, ignored)) {
      return false;
    }
    rest.remove_prefix(end + 1);
  }
  known.text.assign(directoryText);
  known.usesCurrent = start.usesCurrent;
  known.currentDrive = start.current.drive;
  known.currentNames.assign(start.current.names);
  known.key.assign(out.directoryKey);
  known.names.assign(s.names.begin(), s.names.end());
  known.fromCurrent = s.fromCurrent;
  known.valid = true;
  return true;
}

// Takes the last name apart from the directory; false with out.fault set
// when it is bad.
bool TakeLastName(State& s, std::string_view lastPart, ResolvedDosPath& out, bool& lastIsName) {
  if (lastPart.empty() || lastPart == "." || lastPart == "..") {
    return TakeName(s, out, lastPart, true, lastIsName);
  }
  // A name: judged and put into its match form in one pass, straight
  // into out.lastName.
  const NameVerdict verdict = CheckDosNameForMatch(lastPart, out.lastName);
  if (verdict == NameVerdict::kBad) {
    lastIsName = false;
    Fail(out, PathFault::kBadLastName);
    return false;
  }
  out.wildcard = verdict == NameVerdict::kWildcard;
  out.lastAsGiven.assign(lastPart);
  lastIsName = true;
  return true;
}

// The length that counts against the DOS limit: drive, colon, then "\"
// and each name of the path once "." and ".." are resolved, but not the
// names of the current directory that a relative path starts from. The
// limit is about the paths that the board's files hold; where the board
// sits on the host, however deep, does not count.
std::size_t DosFormLength(const State& s, const ResolvedDosPath& out) {
  std::size_t length = 2;
  for (std::size_t i = s.fromCurrent; i < s.names.size(); ++i) {
    length += 1 + s.names[i].second;
  }
  if (!out.lastName.empty()) {
    length += 1 + out.lastName.size();
  }
  return length == 2 ? 3 : length;
}

// Answers from the kept directories when the path's directory is kept and
// still holds; drops it when it no longer does. `sameAsLast`: the directory
// part is the one of the last resolve, whose kept directory may then be
// used at once while nothing was kept or dropped since.
bool AnswerFromKept(State& s, bool sameAsLast, bool lastIsName, ResolvedDosPath& out) {
  DirectoryPart& part = s.known;
  KeptDirectory* same = nullptr;
  if (sameAsLast && lastIsName && part.keptVersion == s.version) {
    same = part.kept;
  }
  const auto kept =
      same != nullptr ? s.kept.end() : s.kept.find(std::string_view(out.directoryKey));
  if (same == nullptr && kept == s.kept.end()) {
    return false;
  }
  KeptDirectory& entry = same != nullptr ? *same : kept->second;
  if (lastIsName) {
    part.kept = &entry;
    part.keptVersion = s.version;
  }
  bool holds = true;
  if (!entry.checks.empty()) {
    const int64_t now = CoarseMonotonicNanoseconds();
    if (now - entry.checkedAt >= kRecheckNanoseconds) {
      holds = ChecksHold(s.host, entry.checks);
      entry.checkedAt = now;
    }
  }
  if (holds) {
    out.hostDirectory = entry.hostPath;
    out.fromCache = true;
    return true;
  }
  s.kept.erase(same != nullptr ? s.kept.find(std::string_view(out.directoryKey)) : kept);
  ++s.version;
  return false;
}

// The host directory of one name in `directory`: the exact spelling, else
// the entry that matches it in another letter case (noted in s.checks).
// False with out.fault set when there is none.
bool StepInto(State& s, const std::string& directory, std::string_view name, bool& trusted,
              ResolvedDosPath& out) {
  JoinHostPath(directory, name, s.candidate);
  // Where the host folds letter case, a name found is not yet known to be
  // spelt so: the listing tells.
  const bool folds = s.host.FoldsLetterCase();
  HostResult<FileStatus> status =
      folds ? HostStatus::Failed(kHostNoSuchEntry) : s.host.StatusOfPath(s.candidate);
  if (const int exactError = status.error(); exactError != 0) {
    if (!IsMissingEntryError(exactError)) {
      Fail(out, PathFault::kHostError, exactError);
      return false;
    }
    int hostError = 0;
    const DirectoryIndex* index = s.directories.IndexOf(directory, hostError);
    if (index == nullptr) {
      FailFromHost(out, hostError);
      return false;
    }
    const std::string* entry = MatchEntry(*index, name);
    if (entry == nullptr || (*entry == name && !folds)) {
      Fail(out, PathFault::kMissingDirectory, kHostNoSuchEntry);
      return false;
    }
    if (*entry != name) {
      s.checks.push_back({directory, index->stamp});
      trusted = trusted && index->trusted;
    }
    JoinHostPath(directory, *entry, s.candidate);
    status = s.host.StatusOfPath(s.candidate);
    if (!status.ok()) {
      FailFromHost(out, status.error());
      return false;
    }
  }
  if (status.value().kind != FileKind::kDirectory) {
    Fail(out, PathFault::kMissingDirectory, kHostNotADirectory);
    return false;
  }
  return true;
}

// Finds the host directory of the path's names, one name after the other,
// and keeps it when every listing it rests on is trusted.
void Walk(State& s, ResolvedDosPath& out) {
  std::string& directory = out.hostDirectory;
  directory.assign(s.drives.StartDirectory(out.drive));
  s.checks.clear();
  bool trusted = true;
  for (const auto& [offset, length] : s.names) {
    const std::string_view name = std::string_view(out.directoryKey).substr(offset, length);
    if (!StepInto(s, directory, name, trusted, out)) {
      return;
    }
    directory.swap(s.candidate);
  }
  if (trusted) {
    if (s.kept.size() >= kKeptDirectoryPaths) {
      s.kept.clear();
    }
    ++s.version;
    KeptDirectory& kept = s.kept[out.directoryKey];
    kept.hostPath = directory;
    kept.checks = s.checks;
    kept.checkedAt = CoarseMonotonicNanoseconds();
  }
}

}  // namespace

DosPathResolver::DosPathResolver(Host& host, DriveTable& drives, DirectoryIndexes& directories)
    : state_(std::make_unique<State>(host, drives, directories)) {}

DosPathResolver::~DosPathResolver() = default;

void DosPathResolver::Resolve(std::string_view dosPath, bool useKept, ResolvedDosPath& out) {
  State& s = *state_;
  ClearResult(s, out);
  s.drives.Refresh();

  PathStart start;
  if (!TakeStart(s, dosPath, start, out)) return;
  const std::string_view lastPart = LastPart(start.rest);
  const std::string_view directoryText = dosPath.substr(0, dosPath.size() - lastPart.size());
  const bool reused = ReuseDirectoryPart(s, directoryText, start, out);
  if (!reused && !ParseDirectoryPart(s, directoryText, lastPart, start, out)) return;
  bool lastIsName = false;
  if (!TakeLastName(s, lastPart, out, lastIsName)) return;
  if (DosFormLength(s, out) > kMaxDosPathLength) {
    Fail(out, PathFault::kTooLong);
    return;
  }
  if (useKept && AnswerFromKept(s, reused, lastIsName, out)) return;
  Walk(s, out);
}

void DosPathResolver::Forget(const ResolvedDosPath& resolved) {
  State& s = *state_;
  const auto kept = s.kept.find(std::string_view(resolved.directoryKey));
  if (kept != s.kept.end()) {
    s.kept.erase(kept);
    ++s.version;
  }
}

}  // namespace faprobe
