// A generated benchmark board: its shape, and every byte of its
// configuration files, area databases and area file directories, made
// again exactly the same from the same shape. The board's root directory is
// drive X: of the run (FAPROBE_DRIVE_X), and the run's working directory.
//
//   DBGROUP.CFG, SYSPATHS.CFG, DATABASE.CFG    in the root
//   DATA\A0001.DAT ...                         the area databases
//   F\A0001\ ...                               the area file directories
//   run.sh                                     the command that runs FAPROBE
//
// DATABASE.CFG holds one record per area, then an area with a small-letter
// identifier that is never chosen (LOWER), then the last record (NEVER),
// which the scan never visits. Area identifiers are 'A' to 'Z' in turn, so
// several areas share one identifier once there are more than 26.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/board_layout.h"

namespace faprobe::bench {

constexpr int kFileRecordLength = static_cast<int>(test::layout::kFileRecord);
using FileRecordBytes = std::array<uint8_t, kFileRecordLength>;

struct BoardShape {
  int areas = 2;
  int recordsPerArea = 5000;
  // Files on disk in each area directory; below the number of present
  // files it counts for nothing, above it the directory gets files that no
  // record names.
  int filesPerDirectory = 0;
  double presentShare = 0.5;    // records whose file is on disk
  double otherCaseShare = 0.0;  // present files whose name on disk differs in letter case
  bool showSize = false;        // the run uses /S
  bool stampDate = false;       // the run uses /D
  // No file-area group in DBGROUP.CFG: the identifiers go on the command
  // line in parentheses.
  bool areasOnCommandLine = false;
  uint64_t seed = 1;
};

// What the disk holds for one record's file.
struct DiskFile {
  bool present = false;
  std::string diskName;  // the name on disk (when present)
  int32_t size = 0;
  int64_t mtime = 0;  // seconds since the epoch
};

// Small-letter identifier of the area that is never chosen, and its size.
constexpr uint8_t kLowerAreaId = 'a';
constexpr int kLowerAreaRecords = 10;

uint8_t AreaId(int area);  // area from 1
// The distinct identifiers of the chosen areas, in order.
std::string AreaIds(const BoardShape& shape);
// FAPROBE's command text for the board, as one argument ("" for none).
std::string CommandText(const BoardShape& shape);

// Area database base name ("A0001") and host paths below the root.
std::string AreaBaseName(int area);
std::string AreaDatabaseHostPath(const std::string& root, int area);
std::string LowerAreaDatabaseHostPath(const std::string& root);
std::string NeverAreaDatabaseHostPath(const std::string& root);
std::string AreaDirectoryHostPath(const std::string& root, int area);

// The record as generated (before any run), record n from 1.
FileRecordBytes OriginalRecord(const BoardShape& shape, int area, int n);
// The record's fileName field, 12 bytes as stored.
std::string RecordFileName(const BoardShape& shape, int area, int n);
DiskFile FileOnDisk(const BoardShape& shape, int area, int n);

// Writes the whole board under `root` (which must not exist or be empty).
void GenerateBoard(const BoardShape& shape, const std::string& root);
// Writes the area databases again as generated: every run starts from the
// same bytes.
void RestoreAreaDatabases(const BoardShape& shape, const std::string& root);
// Total records of the chosen areas.
int64_t ChosenRecords(const BoardShape& shape);

// Writes all of `size` bytes, or throws std::runtime_error naming `path`.
void WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t size);

}  // namespace faprobe::bench
