/*
 * Turns a DOS path into facts for messages and tells why a lookup missed. DescribeDosPath settles
 * the drive first, then resolves the path against the host; when resolving faults, it builds a
 * host path from the text alone. ReasonForNotDosName splits off the last name and looks for it in
 * the resolved directory. Both share the drive table, path resolver and directory indexes of the
 * HostFileSystem passed in, so a call here may list a directory again and replace an index
 * obtained earlier.
 */
#include "dos/path_facts.h"

#include "base/ascii_text.h"
#include "dos/dos_drives.h"
#include "dos/dos_name_rules.h"
#include "dos/dos_path_resolve.h"
#include "dos/host_directory.h"
#include "dos/host_file_system.h"
#include "host/environment.h"
#include "host/host.h"

namespace faprobe {

namespace {

bool IsDirectory(Host& host, const std::string& hostPath) {
  if (hostPath.empty()) return false;
  const HostResult<FileStatus> status = host.StatusOfPath(hostPath);
  return status.ok() && status.value().kind == FileKind::kDirectory;
}

std::string WorkingDirectory() {
  std::string path;
  return ReadWorkingDirectory(path) ? path : std::string();
}

// The path's names as written, below the directory it starts from: the
// host path it would lead to if every name were spelt as on the host.
std::string HostFormAsWritten(DriveTable& drives, std::string_view dosPath, char drive,
                              bool explicitDrive) {
  // An explicit drive takes two characters, the letter and the colon.
  std::string_view rest = explicitDrive ? dosPath.substr(2) : dosPath;
  const bool absolute = !rest.empty() && IsDosSeparator(rest.front());
  CurrentDosDirectory current{kHostRootDrive, {}};
  std::string out;
  // A relative path starts at the working directory only when that lies on the same drive;
  // otherwise it starts at the drive's own start directory.
  if (!absolute && drives.GetCurrentDosDirectory(current) && current.drive == drive) {
    out = WorkingDirectory();
  } else {
    out = std::string(drives.StartDirectory(drive));
  }
  // Setting a flag instead of writing "/" at once folds runs of separators and drops a trailing
  // one: below "/dos", "C:\A\\B\" gives "/dos/A/B".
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

// The directory's entry that `name` stands for, as FindFile matches it.
const std::string* MatchInDirectory(HostFileSystem& files, const std::string& hostDirectory,
                                    std::string_view name) {
  // The error is dropped, so a directory that can't be listed looks like one without a match. The
  // returned name points into the index and lasts only until the next IndexOf call.
  int hostError = 0;
  const DirectoryIndex* index = files.directories.IndexOf(hostDirectory, hostError);
  if (index == nullptr) return nullptr;
  return MatchRecordName(*index, name);
}

}  // namespace

bool HoldsNoEntry(HostFileSystem& files, const std::string& hostDirectory) {
  int hostError = 0;
  const DirectoryIndex* index = files.directories.IndexOf(hostDirectory, hostError);
  // A null index means the listing failed, which must not pass for an empty directory.
  return index != nullptr && index->names.empty();
}

MissReason ReasonForNotDosName(HostFileSystem& files, std::string_view dosPath) {
  dosPath = dosPath.substr(0, dosPath.find('\0'));
  std::size_t last = dosPath.size();
  while (last > 0 && !IsDosSeparator(dosPath[last - 1]) && dosPath[last - 1] != ':') --last;
  const std::string_view name = dosPath.substr(last);
  // "." and ".." name directories, so they don't count as hidden names.
  if (name.empty() || name.front() != '.' || name == "." || name == "..") {
    return MissReason::kNotDosName;
  }
  ResolvedDosPath directory;
  std::string directoryPath(dosPath.substr(0, last));
  // "C:.X" splits into "C:" and ".X"; the added "." makes "C:." so that the resolver gets a
  // directory name. A bare ".X" gives ".".
  if (directoryPath.empty() || directoryPath.back() == ':') directoryPath += '.';
  Resolve(files, directoryPath, directory);
  if (directory.fault != PathFault::kNone) return MissReason::kNotDosName;
  if (!directory.lastName.empty()) return MissReason::kNotDosName;  // the path named no directory
  return MatchInDirectory(files, directory.hostDirectory, name) != nullptr
             ? MissReason::kHidden
             : MissReason::kNotDosName;
}

std::string DriveVariable(char drive) { return std::string("FAPROBE_DRIVE_") + drive; }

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
  // The host root has no variable, so its drive fields keep their defaults and the path is still
  // resolved.
  if (facts.drive != kHostRootDrive) {
    facts.driveDirectory = std::string(drives.HostDirectory(facts.drive));
    facts.driveMapped = !facts.driveDirectory.empty();
    facts.driveDirectoryExists = IsDirectory(files.host, facts.driveDirectory);
    if (!facts.driveMapped) return facts;
  }

  ResolvedDosPath resolved;
  Resolve(files, dosPath, resolved);
  if (resolved.fault == PathFault::kNone) {
    facts.directoryExists = true;
    facts.hostPath = resolved.hostDirectory;
    if (!resolved.lastName.empty()) {
      const std::string* entry = MatchInDirectory(files, resolved.hostDirectory, resolved.lastName);
      // Without a matching entry the name stays as the caller spelt it, while directoryExists
      // remains true.
      JoinHostPath(resolved.hostDirectory, entry != nullptr ? *entry : resolved.lastAsGiven,
                   facts.hostPath);
    }
    return facts;
  }
  facts.hostPath = HostFormAsWritten(drives, dosPath, facts.drive, explicitDrive);
  return facts;
}

}  // namespace faprobe
