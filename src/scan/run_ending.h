// How a run ended, as a value. The run returns one of these for every
// ordinary end; only a failing operation travels as an error (RunError).
// EndRun (end_run.h) turns the ending into the screen's last steps and the
// exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "scan/run_counters.h"

namespace faprobe {

enum class RunEndKind {
  kCompleted,         // the summary was shown
  kEscape,            // ESC at a key poll of the scan
  kInputEnded,        // redirected input ended at a key poll of the scan
  kSignal,            // a terminating signal, acted on at a safe point
  kBreak,             // Ctrl+C or Ctrl+Break at the area prompt
  kConfigMissing,     // DBGROUP.CFG or SYSPATHS.CFG not in the current directory
  kOutputIsDatabase,  // an area database is a CSV file that the run writes
  // --no-input and nothing that chooses the areas (no file-area group, no
  // list in parentheses): the run would have had to ask for them.
  kAreasNeeded,
};

struct RunEnding {
  RunEndKind kind = RunEndKind::kCompleted;
  int signalNumber = 0;     // kSignal: the signal that ended the run
  std::string missingFile;  // kConfigMissing: the name of the file not found
  std::string notice;       // kOutputIsDatabase: the line for standard error
  // The counts when the run ended. At a key poll of the scan, `processed`
  // already counts the record being looked at; `found` and `missing` count
  // the records written back.
  RunCounters counters;
  // Another program cut an area database short during the scan, so records
  // of it were left unchecked.
  bool areaCutShort = false;
  // --max-missing left the records of files done unwritten.
  bool shownNotWritten = false;
  // The rows of --audit=FILE: orphans, duplicates and unmatchable entries.
  int64_t auditFindings = 0;
};

inline RunEnding EndingOf(RunEndKind kind) {
  RunEnding ending;
  ending.kind = kind;
  return ending;
}

inline RunEnding SignalEnding(int signalNumber) {
  RunEnding ending = EndingOf(RunEndKind::kSignal);
  ending.signalNumber = signalNumber;
  return ending;
}

inline RunEnding ConfigMissingEnding(std::string_view fileName) {
  RunEnding ending = EndingOf(RunEndKind::kConfigMissing);
  ending.missingFile = std::string(fileName);
  return ending;
}

inline RunEnding OutputIsDatabaseEnding(std::string notice) {
  RunEnding ending = EndingOf(RunEndKind::kOutputIsDatabase);
  ending.notice = std::move(notice);
  return ending;
}

}  // namespace faprobe
