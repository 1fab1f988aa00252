// What a DOS path means on the host, told for a person: the drive and its
// FAPROBE_DRIVE_X variable, where the path leads, and, for a file lookup
// that missed, why. These answers are for messages and the report only;
// the run's decisions are FindFile's and the record files' own.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace faprobe {

class HostFileSystem;

struct DosPathFacts {
  char drive = '\0';                  // A to Z, or '\0' for the host root
  bool driveMapped = false;           // FAPROBE_DRIVE_X names a directory
  std::string driveDirectory;         // that directory, when mapped
  bool driveDirectoryExists = false;  // ... and it is a directory on the host
  // Where the path leads on the host: the entry or directory it names when
  // that can be found, otherwise its names as written below the drive's
  // directory (or the working directory). Empty for an unmapped drive.
  std::string hostPath;
  bool directoryExists = false;  // the directory the path's last name lies in
};

// Facts about `dosPath`, read up to its first NUL.
DosPathFacts DescribeDosPath(HostFileSystem& files, std::string_view dosPath);

// The name of the variable for drive `drive`, as in FAPROBE_DRIVE_C.
std::string DriveVariable(char drive);

enum class MissReason {
  kNone,             // found
  kNoSuchDrive,      // the drive is not mapped
  kNoSuchDirectory,  // a directory of the path is not there
  kNoSuchFile,       // no entry of that name (or a name DOS cannot hold)
  kNotRegularFile,   // a directory, device, FIFO or socket (a broken link: no such file)
  kHidden,           // a name beginning with "."
};

// The words of the report for a reason; empty for kNone.
std::string_view MissReasonText(MissReason reason);

struct LookupFacts {
  MissReason reason = MissReason::kNoSuchFile;
  std::string hostPath;  // found: the host file
  int64_t size = 0;      // found: its size in bytes, all of it
  std::time_t modified = 0;
};

// Looks the file of a lookup path up again (read up to its first NUL), by
// the same rules as FindFile with the attribute mask 0, and tells what it
// found or why nothing.
LookupFacts ExplainLookup(HostFileSystem& files, std::string_view dosPath);

}  // namespace faprobe
