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
#include <memory>
#include <string>
#include <string_view>

#include "base/ascii_text.h"

namespace faprobe {

// "\" and "/" both part the names of a DOS path.
inline bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

// Whether the path starts with a drive: a letter, then a colon.
inline bool StartsWithDrive(std::string_view dosPath) {
  return dosPath.size() >= 2 && dosPath[1] == ':' && IsAsciiLetter(dosPath[0]);
}

class DirectoryIndexes;
class DriveTable;
class Host;

enum class PathFault {
  kNone,
  kBadDirectoryName,  // a directory name breaks the name rules, or holds a wildcard
  kBadLastName,       // the last name breaks the name rules
  kTooLong,           // the path's DOS form is longer than 129 characters
  kUnmappedDrive,
  kMissingDirectory,  // a directory of the path, or the current directory, is not there
  kHostError,         // a host call failed otherwise; see hostError
};

// The longest DOS form of a path: drive, colon, then the path's own names
// from the drive's root (a relative path's current directory not counted).
inline constexpr std::size_t kMaxDosPathLength = 129;

struct ResolvedDosPath {
  PathFault fault = PathFault::kNone;
  int hostError = 0;
  char drive = '\0';       // A to Z, or kHostRootDrive
  bool wildcard = false;   // the last name holds "?" or "*"
  bool fromCache = false;  // hostDirectory came from the kept directories
  std::string hostDirectory;
  std::string lastName;     // match form; empty when the path names a directory
  std::string lastAsGiven;  // the last name as written in the path
  // The DOS form of the directory: the drive, then "\" and each name in
  // its match form. The kept directories are found by it. Of no meaning
  // when `fault` is set.
  std::string directoryKey;
};

class DosPathResolver {
 public:
  DosPathResolver(Host& host, DriveTable& drives, DirectoryIndexes& directories);
  ~DosPathResolver();
  DosPathResolver(const DosPathResolver&) = delete;
  DosPathResolver& operator=(const DosPathResolver&) = delete;

  // Resolves `dosPath` into `out`, whose storage is reused. With `useKept`
  // false the kept directories are not consulted (after a kept one turned
  // out to be gone, or for an answer that rests on the host as it is now).
  void Resolve(std::string_view dosPath, bool useKept, ResolvedDosPath& out);

  // Drops the kept directory that `resolved` came from.
  void Forget(const ResolvedDosPath& resolved);

  struct State;  // the kept directories and the work space of a resolve

 private:
  std::unique_ptr<State> state_;
};

}  // namespace faprobe
