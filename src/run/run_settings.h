// What the long options and the environment ask of a run, beyond the DOS
// options of the command text.
#pragma once

#include <string>

#include "run/scan_report.h"

namespace faprobe {

struct RunSettings {
  bool dryRun = false;   // --dry-run: no file is written or created
  bool strict = false;   // --strict: exit codes that tell the endings apart
  bool noColor = false;  // NO_COLOR set and not empty: drawn as with /M
  // --report=FILE: the report, opened before the run; null without one.
  ScanReport* report = nullptr;
};

// The report's file name, empty without a report.
inline std::string ReportPathOf(const RunSettings& settings) {
  return settings.report == nullptr ? std::string() : settings.report->Path();
}

}  // namespace faprobe
