// From a DOS path to the host directory that holds its last name: the
// drive, the current directory, "." and "..", the name rules, and the
// matching of each directory name against its host directory.
//
// Resolved directories are kept by their DOS form. A directory reached
// through exactly spelt names needs no check (the host path stops existing
// when any of them goes); one reached through another letter case keeps
// the stamp of each directory where a name was matched that way, and is
// resolved again when one of those directories has changed (looked at once
// every tenth of a second at most).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace faprobe {

enum class PathFault {
  kNone,
  kBadDirectoryName,  // a directory name breaks the name rules, or holds a wildcard
  kBadLastName,       // the last name breaks the name rules
  kTooLong,           // the DOS form is longer than 129 characters
  kUnmappedDrive,
  kMissingDirectory,  // a directory of the path, or the current directory, is not there
  kHostError,         // a host call failed otherwise; see hostError
};

// The longest DOS form of a full path: drive, colon, absolute path.
inline constexpr std::size_t kMaxDosPathLength = 129;

// The names of a path before its last one, as the last call took them.
struct DirectoryPart {
  bool valid = false;
  std::string text;          // the path up to and with its last separator
  bool usesCurrent = false;  // the current drive or directory went into it
  char currentDrive = '\0';
  std::string currentNames;
  uint64_t generation = 0;  // of the drive table
  std::string key;
  std::vector<std::pair<uint32_t, uint32_t>> names;
  void* kept = nullptr;      // the kept directory it was found as
  uint64_t keptVersion = 0;  // of the kept directories when it was
};

struct ResolvedDosPath {
  PathFault fault = PathFault::kNone;
  int hostError = 0;
  char drive = '\0';       // A to Z, or kHostRootDrive
  bool wildcard = false;   // the last name holds "?" or "*"
  bool fromCache = false;  // hostDirectory came from the kept directories
  std::string hostDirectory;
  std::string lastName;     // match form; empty when the path names a directory
  std::string lastAsGiven;  // the last name as written in the path
  // Work space, kept between calls.
  std::string key;  // drive, then the DOS directory names with "\" between them
  std::vector<std::pair<uint32_t, uint32_t>> names;  // offset and length in `key`
  std::string scratch;
  DirectoryPart directoryPart;
};

// Resolves `dosPath`. With `useKept` false the kept directories are not
// consulted (after a kept one turned out to be gone).
void ResolveDosPath(std::string_view dosPath, bool useKept, ResolvedDosPath& out);

// Drops the kept directory that `resolved` came from.
void ForgetResolvedDirectory(const ResolvedDosPath& resolved);

// Forgets all resolved directories and directory listings.
void ForgetDosPathCaches();

}  // namespace faprobe
