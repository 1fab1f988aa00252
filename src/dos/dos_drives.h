// The drive table: which host directory each drive letter stands for
// (FAPROBE_DRIVE_X), and the current drive and directory that the working
// directory gives.
#pragma once

#include <memory>
#include <string_view>

namespace faprobe {

// The current drive when the working directory lies inside no mapped
// drive: the host root, where a path starting with "\" starts at "/".
inline constexpr char kHostRootDrive = '\0';

struct CurrentDosDirectory {
  char drive;              // A to Z, or kHostRootDrive
  std::string_view names;  // host names below the drive's directory, "/" between them
};

class DriveTable {
 public:
  DriveTable();
  ~DriveTable();
  DriveTable(const DriveTable&) = delete;
  DriveTable& operator=(const DriveTable&) = delete;

  // Reads the table from the environment at the first call and keeps it,
  // since the environment does not change during a run.
  void Refresh();

  // The host directory of drive `letter` (A to Z), without a "/" at its
  // end unless it is "/"; empty when the drive is not mapped.
  std::string_view HostDirectory(char letter) const;

  // The host directory a path on `drive` starts from: its mapping, or "/"
  // for the host root.
  std::string_view StartDirectory(char drive) const;

  // The current drive and directory. False when the working directory
  // cannot be had (it was removed, for one).
  bool GetCurrentDosDirectory(CurrentDosDirectory& out);

  struct State;  // what the table holds; only dos_drives.cc knows it

 private:
  std::unique_ptr<State> state_;
};

}  // namespace faprobe
