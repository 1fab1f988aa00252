// All state of one run. It lives for the whole run; numbers start at zero
// and texts start empty, and later steps rely on that (the stamp text stays
// empty unless /D fills it; the DBGROUP.CFG record counter starts at zero).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/run_options.h"
#include "cli/run_settings.h"
#include "dos/find_file.h"
#include "dos/host_file_system.h"
#include "records/record_file.h"
#include "records/records.h"
#include "scan/run_counters.h"
#include "texts/warning_text.h"

namespace faprobe {

struct RunState {
  explicit RunState(Host& host) : hostFiles(host) {}

  RunSettings settings;
  // Every lookup and every record file goes through it.
  HostFileSystem hostFiles;

  std::string commandText;
  RunOptions options;
  ColorScheme colors;
  int32_t startTime = 0;  // whole seconds since midnight

  // The configuration check and the area selection.
  std::string lookupPath;        // always ends in one NUL
  uint16_t lookupAttribute = 0;  // ordinary files; nothing changes it
  FindResult findResult;
  std::string reportHostPath;  // the host path of a found file's report row
  // The record being scanned as it was read, and as it is read again for
  // its write-back: kept here so that no record is made afresh per record.
  FileRecord recordAsRead;
  FileRecord recordNow;
  std::string foundAreas;
  std::string areaList;
  bool areaListGiven = false;
  std::string selectedAreas;                    // in capitals; a set of characters
  AreaSource areaSource = AreaSource::kPrompt;  // where selectedAreas came from
  int64_t groupCount = 0;                       // DBGROUP.CFG records, however long the file
  int64_t groupCounter = 0;
  SysPathsRecord sysPaths;  // held for the whole run

  // The area scan.
  RecordFile configFile;  // file number 1
  RecordFile areaFile;    // file number 2
  std::string fileStamp;
  RunCounters counters;
  int64_t areaMissing = 0;            // files of the area being scanned found missing
  int64_t areasWithMissing = 0;       // areas with at least one file missing
  std::vector<std::string> warnings;  // for standard error, once the run completes
  bool areaCutShort = false;          // an area database was cut short during the scan
  // --max-missing: the area being scanned is not written, since too many
  // of its records would be newly marked missing; and whether a record of
  // such an area was shown, so not every file done has its record written.
  bool areaRefused = false;
  bool shownNotWritten = false;
  std::string reportNote;  // a report row's note when it is made of two parts
  // Whether a warning was written (or held) during the run.
  bool warned = false;
  // The areaId of every DATABASE.CFG record read, the last one included.
  std::array<bool, 256> areaIdsSeen{};

  // For the progress line: when the run started, and the area being
  // checked ("" before the first).
  std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
  std::string progressArea;
};

}  // namespace faprobe
