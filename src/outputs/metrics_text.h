// The run's figures in the Prometheus text format, as node_exporter's
// textfile collector reads it: the first line "# faprobe metrics", then
// each metric's HELP and TYPE lines and its samples, every sample with the
// label board (the board's directory), none with a timestamp (which the
// collector refuses). Two boards on one host can so share the collector's
// directory, each with a file of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "outputs/file_audit.h"
#include "outputs/run_figures.h"

namespace faprobe {

// How every metrics file of the program begins: what an earlier one is
// known by.
inline constexpr std::string_view kMetricsFirstLine = "# faprobe metrics\n";

struct MetricsReport {
  std::string board;                    // the host directory of the board
  const RunFigures* figures = nullptr;  // what the scan found
  const AuditCounts* audit = nullptr;   // when auditing
  double durationSeconds = 0;
  int exitCode = 0;
  std::string_view ending;     // how the run ended: "completed", "signal", "error"...
  int64_t endTimeSeconds = 0;  // since 1970 UTC
};

std::string MetricsText(const MetricsReport& report);

// A label value in the text format's escapes (backslash, double quote,
// line feed), `text` already visible.
void AppendLabelValue(std::string_view text, std::string& out);

}  // namespace faprobe
