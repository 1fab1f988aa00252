#include "dos/path_facts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "base/ascii_text.h"
#include "dos/dos_drives.h"
#include "dos/dos_name_rules.h"
#include "dos/dos_path_resolve.h"
#include "dos/host_directory.h"
#include "dos/host_file_system.h"
#include "host/environment.h"

namespace faprobe {

namespace {

bool IsDirectory(const std::string& hostPath) {
  struct stat status {};
  return !hostPath.empty() && stat(hostPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string WorkingDirectory() {
  std::string path;
  return ReadWorkingDirectory(path) ? path : std::string();
}

// The path's names as written, below the directory it starts from: the
// host path it would lead to if every name were spelt as on the host.
std::string HostFormAsWritten(DriveTable& drives, std::string_view dosPath, char drive,
                              bool explicitDrive) {
  std::string_view rest = explicitDrive ? dosPath.substr(2) : dosPath;
  const bool absolute = !rest.empty() && IsDosSeparator(rest.front());
  CurrentDosDirectory current{kHostRootDrive, {}};
  std::string out;
  if (!absolute && drives.GetCurrentDosDirectory(current) && current.drive == drive) {
    out = WorkingDirectory();
  } else {
    out = std::string(drives.StartDirectory(drive));
  }
  bool separator = true;  // a separator comes before the next name
  for (const char c : rest) {
    if (IsDosSeparator(c)) {
      separator = true;
      continue;
    }
    if (separator && (out.empty() || out.back() != '/')) out += '/';
    separator = false;
    out += c;
  }
  return out;
}

void Resolve(HostFileSystem& files, std::string_view dosPath, ResolvedDosPath& resolved) {
  // Without the kept directories: the answer rests on the host as it is now.
  files.paths.Resolve(dosPath, false, resolved);
}

LookupFacts ExplainLookupWith(HostFileSystem& files, std::string_view dosPath, bool useKept);

// The directory's entry that `name` stands for, as FindFile matches it.
const std::string* MatchInDirectory(HostFileSystem& files, const std::string& hostDirectory,
                                    std::string_view name) {
  int hostError = 0;
  const DirectoryIndex* index = files.directories.IndexOf(hostDirectory, hostError);
  if (index == nullptr) return nullptr;
  return MatchRecordName(*index, name);
}

void FactsOfEntry(const std::string& hostPath, LookupFacts& facts) {
  struct stat status {};
  if (stat(hostPath.c_str(), &status) != 0) {
    facts.reason = MissReason::kNoSuchFile;
  } else if (!S_ISREG(status.st_mode)) {
    facts.reason = MissReason::kNotRegularFile;
  } else {
    facts.reason = MissReason::kNone;
    facts.hostPath = hostPath;
    facts.size = static_cast<int64_t>(status.st_size);
    facts.modified = status.st_mtim.tv_sec;
  }
}

void ExplainWildcard(HostFileSystem& files, const ResolvedDosPath& resolved, LookupFacts& facts) {
  int hostError = 0;
  const DirectoryIndex* index = files.directories.IndexOf(resolved.hostDirectory, hostError);
  if (index == nullptr) {
    facts.reason = MissReason::kNoSuchDirectory;
    return;
  }
  MissReason best = MissReason::kNoSuchFile;
  std::string hostPath;
  for (const std::string& name : index->names) {
    if (!MatchesWildcard(resolved.lastName, name)) continue;
    if (name.front() == '.') {
      if (best == MissReason::kNoSuchFile) best = MissReason::kHidden;
      continue;
    }
    JoinHostPath(resolved.hostDirectory, name, hostPath);
    FactsOfEntry(hostPath, facts);
    if (facts.reason == MissReason::kNone) return;
    if (facts.reason == MissReason::kNotRegularFile) best = facts.reason;
  }
  facts.reason = best;
}

// A last name that DOS cannot hold: "hidden" when it is a dot-name that
// the directory holds, "no such file" otherwise.
void ExplainBadName(HostFileSystem& files, std::string_view dosPath, LookupFacts& facts) {
  facts.reason = MissReason::kNoSuchFile;
  std::size_t last = dosPath.size();
  while (last > 0 && !IsDosSeparator(dosPath[last - 1]) && dosPath[last - 1] != ':') --last;
  const std::string_view name = dosPath.substr(last);
  if (name.empty() || name.front() != '.' || name == "." || name == "..") return;
  ResolvedDosPath directory;
  std::string directoryPath(dosPath.substr(0, last));
  if (directoryPath.empty() || directoryPath.back() == ':') directoryPath += '.';
  Resolve(files, directoryPath, directory);
  if (directory.fault != PathFault::kNone) return;
  if (!directory.lastName.empty()) return;  // the path named no directory
  if (MatchInDirectory(files, directory.hostDirectory, name) != nullptr)
    facts.reason = MissReason::kHidden;
}

}  // namespace

std::string DriveVariable(char drive) { return std::string("FAPROBE_DRIVE_") + drive; }

std::string_view MissReasonText(MissReason reason) {
  switch (reason) {
    case MissReason::kNone:
      return {};
    case MissReason::kNoSuchDrive:
      return "no such drive";
    case MissReason::kNoSuchDirectory:
      return "no such directory";
    case MissReason::kNoSuchFile:
      return "no such file";
    case MissReason::kNotRegularFile:
      return "not a regular file";
    case MissReason::kHidden:
      return "hidden";
  }
  return {};
}

DosPathFacts DescribeDosPath(HostFileSystem& files, std::string_view dosPath) {
  dosPath = dosPath.substr(0, dosPath.find('\0'));
  DosPathFacts facts;
  DriveTable& drives = files.drives;
  drives.Refresh();
  const bool explicitDrive = StartsWithDrive(dosPath);
  if (explicitDrive) {
    facts.drive = AsciiUpper(dosPath[0]);
  } else {
    CurrentDosDirectory current{kHostRootDrive, {}};
    if (drives.GetCurrentDosDirectory(current)) facts.drive = current.drive;
  }
  if (facts.drive != kHostRootDrive) {
    facts.driveDirectory = std::string(drives.HostDirectory(facts.drive));
    facts.driveMapped = !facts.driveDirectory.empty();
    facts.driveDirectoryExists = IsDirectory(facts.driveDirectory);
    if (!facts.driveMapped) return facts;
  }

  ResolvedDosPath resolved;
  Resolve(files, dosPath, resolved);
  if (resolved.fault == PathFault::kNone) {
    facts.directoryExists = true;
    facts.hostPath = resolved.hostDirectory;
    if (!resolved.lastName.empty()) {
      const std::string* entry = MatchInDirectory(files, resolved.hostDirectory, resolved.lastName);
      JoinHostPath(resolved.hostDirectory, entry != nullptr ? *entry : resolved.lastAsGiven,
                   facts.hostPath);
    }
    return facts;
  }
  facts.hostPath = HostFormAsWritten(drives, dosPath, facts.drive, explicitDrive);
  return facts;
}

LookupFacts ExplainLookup(HostFileSystem& files, std::string_view dosPath) {
  // The kept directories first, as the lookup itself takes them; one that
  // turns out to be gone is dropped and the path resolved afresh.
  return ExplainLookupWith(files, dosPath.substr(0, dosPath.find('\0')), true);
}

namespace {

LookupFacts ExplainLookupWith(HostFileSystem& files, std::string_view dosPath, bool useKept) {
  LookupFacts facts;
  ResolvedDosPath resolved;
  files.paths.Resolve(dosPath, useKept, resolved);
  switch (resolved.fault) {
    case PathFault::kNone:
      break;
    case PathFault::kUnmappedDrive:
      facts.reason = MissReason::kNoSuchDrive;
      return facts;
    case PathFault::kBadLastName:
      ExplainBadName(files, dosPath, facts);
      return facts;
    case PathFault::kBadDirectoryName:
    case PathFault::kTooLong:
    case PathFault::kMissingDirectory:
    case PathFault::kHostError:
      facts.reason = MissReason::kNoSuchDirectory;
      return facts;
  }
  if (resolved.lastName.empty()) {
    facts.reason = MissReason::kNotRegularFile;  // the path names a directory
    return facts;
  }
  if (resolved.wildcard) {
    ExplainWildcard(files, resolved, facts);
    if (facts.reason == MissReason::kNoSuchDirectory && resolved.fromCache) {
      files.paths.Forget(resolved);
      return ExplainLookupWith(files, dosPath, false);
    }
    return facts;
  }
  int hostError = 0;
  if (files.directories.IndexOf(resolved.hostDirectory, hostError) == nullptr) {
    if (resolved.fromCache) {
      files.paths.Forget(resolved);
      return ExplainLookupWith(files, dosPath, false);
    }
    facts.reason = MissReason::kNoSuchDirectory;
    return facts;
  }
  const std::string* entry = MatchInDirectory(files, resolved.hostDirectory, resolved.lastName);
  if (entry == nullptr) {
    facts.reason = MissReason::kNoSuchFile;
    return facts;
  }
  std::string hostPath;
  JoinHostPath(resolved.hostDirectory, *entry, hostPath);
  FactsOfEntry(hostPath, facts);
  return facts;
}

}  // namespace

}  // namespace faprobe
