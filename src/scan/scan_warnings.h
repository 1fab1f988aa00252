// The warnings of the area scan and of its end: an area that the scan can
// never reach, a database that was created empty or holds no record, a
// chosen identifier that no area has, a run that checked no file, and the
// count of the files missing.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/records.h"
#include "scan/run_state.h"

namespace faprobe {

// Reads the last record of DATABASE.CFG, which the scan never visits, and
// warns when it holds an area (an identifier, directory or title that is
// not all blanks or NULs). Its identifier counts as one that an area has.
void CheckLastDatabaseRecord(RunState& state, int64_t areaCount);

// How the open of an area database went.
struct OpenedDatabase {
  int64_t length = 0;    // its length in bytes right after the open
  bool created = false;  // it did not exist: created empty (a dry run: taken as empty)
  std::string hostPath;  // the host file it is, or would be when created
};

// Warns of a chosen area's database that was created empty, or that holds
// no whole record.
void CheckAreaDatabase(RunState& state, const DatabaseRecord& area, std::string_view dosPath,
                       const OpenedDatabase& opened);

// After the scan went through DATABASE.CFG: a warning for each chosen
// identifier that no record of it has.
void CheckChosenIdentifiers(RunState& state);

// A completed run's last warnings, for the end of the run: no file
// processed at all, how many files were missing, and what changed since
// the last run that wrote the records (files newly missing, sizes that
// differ; files back only alongside those).
void AddCompletionWarnings(RunState& state);

}  // namespace faprobe
