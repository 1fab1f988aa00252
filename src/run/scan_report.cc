/*
 * Turns scan results into CSV rows and adds them to the report file. ScanReport::Add builds each
 * row in one kept line buffer and hands it over whole. AppendReportLine does the formatting and
 * keeps the last title and time in the caller's ReportLineParts, so a run of rows from one area
 * converts its title once. ReportLine starts with empty parts and gets the same text without that
 * reuse.
 */
#include "run/scan_report.h"

#include <charconv>
#include <iterator>

#include "base/error.h"
#include "host/host_error.h"
#include "host/path_form.h"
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

// Whether `text` goes into a row as it is: printable ASCII only, which
// neither the visible form nor the CSV quoting changes.
bool IsPlainField(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte >= 0x7F || c == ',' || c == '"') return false;
  }
  return true;
}

enum class TextKind { kCp437, kHost };

// `text` made visible as its kind says, then as a CSV text field.
void AppendTextField(std::string_view text, TextKind kind, std::string& scratch, std::string& out) {
  // Printable ASCII alone is not enough for the short way: a text that needs a mark must still go
  // through AppendCsvTextField.
  if (IsPlainField(text) && !NeedsTextMark(text)) {
    out += text;
    return;
  }
  scratch.clear();
  if (kind == TextKind::kCp437) {
    AppendVisibleCp437(text, scratch);
  } else {
    AppendVisibleHostText(text, scratch);
  }
  AppendCsvTextField(scratch, out);
}

void AppendNumber(int64_t number, std::string& out) {
  // The longest int64_t takes 20 characters with its sign, so the conversion always fits and its
  // error code needs no check.
  char digits[24];
  const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), number);
  out.append(digits, end.ptr);
}

}  // namespace

// The column order must match the order in which AppendReportLine adds its fields.
std::string ReportHeader() {
  return "area,title,record,path,outcome,size,modified,host_path,note" + std::string(kCsvLineEnd);
}

std::string ReportLine(const ReportRow& row) {
  ReportLineParts parts;
  std::string line;
  AppendReportLine(row, parts, line);
  return line;
}

void AppendReportLine(const ReportRow& row, ReportLineParts& parts, std::string& out) {
  std::string& field = parts.scratch;
  AppendTextField(std::string_view(&row.areaId, 1), TextKind::kCp437, field, out);
  out += ',';
  const std::string_view title = DropTrailingBlanksAndNuls(row.title);
  // The title is compared in its raw form, before any conversion. The empty test covers the first
  // row, where an empty title would equal the still empty rawTitle.
  if (title != parts.rawTitle || parts.titleField.empty()) {
    parts.rawTitle.assign(title);
    parts.titleField.clear();
    AppendTextField(title, TextKind::kCp437, field, parts.titleField);
  }
  out += parts.titleField;
  out += ',';
  AppendNumber(row.record, out);
  out += ',';
  AppendTextField(row.path, TextKind::kCp437, field, out);
  out += ',';
  out += OutcomeWord(row.outcome);
  out += ',';
  // Without a size the field stays empty but keeps its comma; a file of 0 bytes gives "0".
  if (row.size) AppendNumber(*row.size, out);
  out += ',';
  if (row.modified) {
    // hasMoment is needed because every time value, 0 included, can be a real one.
    if (!parts.hasMoment || parts.moment != *row.modified) {
      parts.hasMoment = true;
      parts.moment = *row.modified;
      parts.momentText = LocalIso8601(*row.modified);
    }
    out += parts.momentText;
  }
  out += ',';
  // The shown path needs its own buffer: AppendTextField clears the scratch before it reads its
  // text, so a path kept there would be lost.
  parts.shownPath.clear();
  AppendShownPath(row.hostPath, parts.shownPath);
  AppendTextField(parts.shownPath, TextKind::kHost, field, out);
  out += ',';
  AppendTextField(row.note, TextKind::kHost, field, out);
  out += kCsvLineEnd;
}

void RaiseReportError(int err, const std::string& path, std::source_location where) {
  RunError error(ErrorNumberForHostError(err), ErrorAddressOf(where), err);
  error.hostPath = path;
  throw error;
}

std::string ScanReport::Open(const std::string& path) {
  return OpenCsvOutputFile(path, "report", ReportHeader(), file_);
}

int ScanReport::Add(const ReportRow& row) {
  line_.clear();
  AppendReportLine(row, parts_, line_);
  return AddCsvRow(file_, line_);
}

}  // namespace faprobe
