// All state of one run. It lives for the whole run; numbers start at zero
// and texts start empty, and later steps rely on that (the stamp text stays
// empty unless /D fills it; the DBGROUP.CFG record counter starts at zero).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/find_file.h"
#include "dos/host_file_system.h"
#include "hostdata/record_file.h"
#include "hostdata/records.h"
#include "run/run_counters.h"
#include "run/run_options.h"
#include "run/run_settings.h"

namespace faprobe {

struct RunState {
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
  std::string foundAreas;
  std::string areaList;
  bool areaListGiven = false;
  std::string selectedAreas;  // in capitals; a set of characters
  int64_t groupCount = 0;     // DBGROUP.CFG records, however long the file
  int64_t groupCounter = 0;
  SysPathsRecord sysPaths;  // held for the whole run

  // The area scan.
  RecordFile configFile;  // file number 1
  RecordFile areaFile;    // file number 2
  std::string fileStamp;
  RunCounters counters;
  int64_t areaMissing = 0;            // files of the area being scanned found missing
  std::vector<std::string> warnings;  // for standard error, once the run completes
  bool areaCutShort = false;          // an area database was cut short during the scan
};

}  // namespace faprobe
