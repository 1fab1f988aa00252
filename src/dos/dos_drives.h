// The drive table: which host directory each drive letter stands for
// (FAPROBE_DRIVE_X), and the current drive and directory that the working
// directory gives.
#pragma once

#include <cstdint>
#include <string_view>

namespace faprobe {

// The current drive when the working directory lies inside no mapped
// drive: the host root, where a path starting with "\" starts at "/".
inline constexpr char kHostRootDrive = '\0';

// The drive table, read from the environment at the first call and kept,
// since the environment does not change during a run. The number it gives
// changes whenever the table was read again with another result, so that
// what was resolved through the old table can be dropped.
uint64_t RefreshDriveTable();

// Makes the next RefreshDriveTable read the environment again; for code
// that changes FAPROBE_DRIVE_X in the middle of a run, such as the tests.
void ForgetDriveTable();

// The host directory of drive `letter` (A to Z), without a "/" at its end
// unless it is "/"; empty when the drive is not mapped.
std::string_view DriveHostDirectory(char letter);

// The host directory a path on `drive` starts from: its mapping, or "/"
// for the host root.
std::string_view DriveStartDirectory(char drive);

struct CurrentDosDirectory {
  char drive;              // A to Z, or kHostRootDrive
  std::string_view names;  // host names below the drive's directory, "/" between them
};

// The current drive and directory. False when the working directory
// cannot be had (it was removed, for one).
bool GetCurrentDosDirectory(CurrentDosDirectory& out);

}  // namespace faprobe
