// What the long options and the environment ask of a run, beyond the DOS
// options of the command text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/host.h"
#include "outputs/file_audit.h"
#include "outputs/metrics_file.h"
#include "outputs/run_figures.h"
#include "outputs/scan_report.h"
#include "texts/notice_sink.h"
#include "texts/warning_text.h"

namespace faprobe {

struct RunSettings {
  // The host of the board's files, for every lookup and record file, and
  // of the board's lock and the outputs, which the program opens through
  // it; the real one when null.
  Host* host = nullptr;
  // The clocks the run reads (the key polls, the progress line's elapsed
  // time, the times of day shown, the metrics' duration): the host's own,
  // or a test's. Never null.
  const Clock* clock = &HostClock();
  bool dryRun = false;  // --dry-run: no file is written or created
  // --read-only: no board file is opened for writing or created, and the
  // rights to write one are not looked at.
  bool readOnly = false;
  bool strict = false;  // --strict: exit codes that tell the endings apart
  // --no-input: standard input is never read; every key poll sees no key,
  // and a run that would ask for the areas ends instead.
  bool noInput = false;
  bool noColor = false;  // NO_COLOR set and not empty: drawn as with /M
  // --log: redirected output in the log form, its first line the time of
  // the start and the version.
  bool log = false;
  // --max-missing=PERCENT: an area in which more than PERCENT of the
  // records would be newly marked missing is not written; -1 without it.
  int maxMissingPercent = -1;
  // --report=FILE: the report, opened before the run; null without one.
  ScanReport* report = nullptr;
  // --audit=FILE: the audit, its file opened before the run; null without one.
  FileAudit* audit = nullptr;
  // Every CSV file the run writes (the report among them), so that no
  // area database of the run is written while it is one of them.
  std::vector<const CsvOutputFile*> csvOutputs;
  // The run's figures area by area, kept where the run's end still sees
  // them; RunFaprobe gives a run without them figures of its own.
  RunFigures* figures = nullptr;
  // --metrics=FILE: the metrics file, checked before the run and written
  // at its end; null without one.
  MetricsFile* metrics = nullptr;
  // When the program started, on the monotonic clock of `clock`: the run's
  // duration in the metrics.
  int64_t startedNs = 0;
  // Every line for standard error that comes up during the run, and the
  // warnings for a completed run's end: the run gives them here, and its
  // end writes what was held. Null: the run writes each line at once and
  // keeps none for its end.
  NoticeSink* notices = nullptr;
};

// Whether the run writes the board's files (neither a dry nor a
// read-only run does).
inline bool WritesBoard(const RunSettings& settings) {
  return !settings.dryRun && !settings.readOnly;
}

inline BoardWrites BoardWritesOf(const RunSettings& settings) {
  if (settings.readOnly) return BoardWrites::kReadOnly;
  return settings.dryRun ? BoardWrites::kDryRun : BoardWrites::kWritten;
}

// The report's file name, empty without a report.
inline std::string ReportPathOf(const RunSettings& settings) {
  return settings.report == nullptr ? std::string() : settings.report->Path();
}

// The metrics file's name, empty without one.
inline std::string MetricsPathOf(const RunSettings& settings) {
  return settings.metrics == nullptr ? std::string() : settings.metrics->Path();
}

// The audit's file name, empty without an audit.
inline std::string AuditPathOf(const RunSettings& settings) {
  return settings.audit == nullptr ? std::string() : settings.audit->Path();
}

}  // namespace faprobe
