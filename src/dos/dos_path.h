// DOS paths on the host: drive letters mapped through FAPROBE_DRIVE_X, the
// current drive and directory, "\" and "/" as separators, names matched
// without regard to letter case, and the "Bad file name" rules.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace faprobe {

class HostFileSystem;

// Where a record file lives on the host.
struct HostFilePath {
  std::string path;  // host path of the matched entry, or where it is created
  bool exists;       // an entry of that name (in any letter case) exists
};

// Resolves the path of a record file for opening. Raises 64 when the path
// breaks the name rules (a byte below 0x20, a forbidden character, two dots
// in one name, a DOS form longer than 129 characters), 68 for a drive that
// is not mapped and 76 when a directory of the path does not exist. When no
// entry matches the last name, `path` names the file to create under its
// DOS name (upper case, blanks at the end of the name part dropped).
HostFilePath ResolveRecordFilePath(HostFileSystem& files, std::string_view dosPath,
                                   std::source_location where = std::source_location::current());

}  // namespace faprobe
