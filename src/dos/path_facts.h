// What a DOS path means on the host, told for a person: the drive and its
// FAPROBE_DRIVE_X variable, where the path leads. These answers are for
// messages and the report only; the run's decisions are FindFile's and the
// record files' own.
#pragma once

#include <string>
#include <string_view>

#include "dos/miss_reason.h"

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

// Whether the host directory `hostDirectory` can be listed and holds no
// entry at all but "." and "..", as a mount point whose share is not
// mounted.
bool HoldsNoEntry(HostFileSystem& files, const std::string& hostDirectory);

// For a lookup that missed because its last name is one that DOS cannot
// hold: kHidden when the name begins with "." and the directory holds an
// entry of that name (a dot-name counts as hidden on the host), otherwise
// kNotDosName. Read up to the path's first NUL.
MissReason ReasonForNotDosName(HostFileSystem& files, std::string_view dosPath);

}  // namespace faprobe
