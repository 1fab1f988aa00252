// What the scan is doing: the files it has open, the lookup and the
// records it is at, and the area being checked. Only the steps of the
// scan (the configuration check, the area selection and the area scan)
// change it; nothing of it outlives the run.
#pragma once

#include <cstdint>
#include <string>

#include "dos/find_file.h"
#include "dos/host_file_system.h"
#include "host/clock.h"
#include "host/host.h"
#include "records/record_file.h"
#include "records/records.h"

namespace faprobe {

struct ScanWork {
  ScanWork(Host& host, const Clock& runClock)
      : hostFiles(host), clock(runClock), startedNs(clock.Monotonic()) {}

  // Every lookup and every record file goes through it.
  HostFileSystem hostFiles;
  // The run's clocks: the key polls and the progress line read them.
  const Clock& clock;

  // The lookup: the path looked up and what it found.
  std::string lookupPath;        // always ends in one NUL
  uint16_t lookupAttribute = 0;  // ordinary files; nothing changes it
  FindResult findResult;
  std::string reportHostPath;  // the host path of a found file's report row
  // The stamp shown for a found file: empty unless /D fills it.
  std::string fileStamp;

  // The record being scanned as it was read, and as it is read again for
  // its write-back: kept here so that no record is made afresh per record.
  FileRecord recordAsRead;
  FileRecord recordNow;
  std::string reportNote;  // a report row's note when it is made of two parts

  RecordFile configFile;  // file number 1
  RecordFile areaFile;    // file number 2

  // The area being scanned: its files found missing so far, and whether
  // --max-missing refused it, so that none of its records is written (too
  // many of them would be newly marked missing).
  int64_t areaMissing = 0;
  bool areaRefused = false;

  // For the progress line: when the run started, and the area being
  // checked ("" before the first).
  int64_t startedNs;  // on the monotonic clock of `clock`
  std::string progressArea;
};

}  // namespace faprobe
