#include "run/scan_report.h"

#include <iterator>

#include "base/error.h"
#include "host/host_error.h"
#include "run/local_time_text.h"
#include "run/visible_text.h"

namespace faprobe {

namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

std::string_view OutcomeWord(ReportOutcome outcome) {
  switch (outcome) {
    case ReportOutcome::kFound:
      return "found";
    case ReportOutcome::kMissing:
      return "missing";
    case ReportOutcome::kSkipped:
      return "skipped";
  }
  return "missing";
}

}  // namespace

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string ReportHeader() {
  return "area,title,record,path,outcome,size,modified,host_path,note" + std::string(kCsvLineEnd);
}

std::string ReportLine(const ReportRow& row) {
  const std::string fields[] = {
      VisibleCp437(std::string_view(&row.areaId, 1)),
      VisibleCp437(DropTrailingBlanksAndNuls(row.title)),
      std::to_string(row.record),
      VisibleCp437(row.path),
      std::string(OutcomeWord(row.outcome)),
      row.size ? std::to_string(*row.size) : std::string(),
      row.modified ? LocalIso8601(*row.modified) : std::string(),
      VisibleHostText(row.hostPath),
      VisibleHostText(row.note),
  };
  std::string line;
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (i > 0) line += ',';
    line += CsvField(fields[i]);
  }
  line += kCsvLineEnd;
  return line;
}

void RaiseReportError(int err, const std::string& path, std::source_location where) {
  RunError error(ErrorNumberForHostError(err), ErrorAddressOf(where), err);
  error.hostPath = path;
  throw error;
}

std::string ScanReport::Open(const std::string& path) {
  return OpenCsvOutputFile(path, "report", ReportHeader(), file_);
}

int ScanReport::Add(const ReportRow& row) { return WriteCsvRow(file_, ReportLine(row)); }

}  // namespace faprobe
