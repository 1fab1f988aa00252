// The report of --report=FILE: a CSV file (RFC 4180: fields separated by
// commas, quoted when they hold a comma or a double quote, lines ended with
// CR LF) in UTF-8, a header row, then one row per processed record, written
// as the scan goes (in blocks of rows), and the rest at every end of the
// scan, so a run cut short leaves the rows done so far. With --format=jsonl
// the same rows are JSON Lines (output_row.h), with no header, and each
// area's totals follow its rows.
//
// The board's texts are code page 437 and are converted to UTF-8; control
// bytes are written as \xHH (visible_text.h), so a row never carries a
// terminal sequence or a line break.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "outputs/csv_cell.h"
#include "outputs/csv_output_file.h"
#include "outputs/output_row.h"
#include "outputs/record_change.h"
#include "outputs/run_figures.h"
#include "texts/local_time_text.h"

namespace faprobe {

enum class ReportOutcome { kFound, kMissing, kSkipped };

struct ReportRow {
  char areaId = ' ';
  std::string_view title;  // code page 437, blanks at its end not shown
  int64_t record = 0;      // the record number in the area database
  std::string_view path;   // code page 437, without the lookup's NUL
  ReportOutcome outcome = ReportOutcome::kMissing;
  std::optional<int64_t> size;          // found files: the host's size in bytes
  std::optional<std::time_t> modified;  // found files: the host's modification time
  std::string_view hostPath;            // found files: the host file
  std::string_view note;                // why a file is missing, when known
  // The record as read, before this run writes it: its missing flag and
  // its size field (what the last run that wrote it left).
  int16_t missingFlag = 0;
  int32_t storedSize = 0;
  RecordChange change = RecordChange::kNone;  // none for a skipped record
};

// The column names, in order, and the line end.
std::string ReportHeader();
// How every JSON Lines row of the report begins: what an earlier report
// in that format is known by.
inline constexpr std::string_view kReportJsonStart = "{\"area\":";
// What a row repeats from the rows before it (an area's title, a file's
// time), kept as made for the row before, so that a long scan makes each
// only when it changes.
struct ReportLineParts {
  OutputFormat format = OutputFormat::kCsv;
  std::string rawTitle;    // the title as the row gave it
  std::string titleField;  // ... as its cell
  bool hasMoment = false;
  std::time_t moment = 0;
  std::string momentText;    // ... as ISO 8601 local time
  LocalHourCache localHour;  // the hour of local time that such a time was in
  std::string scratch;       // work space for one field
  std::string note;          // the note with the missing flag as read
};
// One row with its line end.
std::string ReportLine(const ReportRow& row, OutputFormat format = OutputFormat::kCsv);
// The same row appended to `out`, with the parts kept in `parts`.
void AppendReportLine(const ReportRow& row, ReportLineParts& parts, std::string& out);
// An area's totals as a JSON Lines row ("kind":"total").
std::string ReportTotalLine(const AreaFigures& area);

// A failed write of the report ends the run with the error of the host's
// error `err`, naming the report file.
[[noreturn]] void RaiseReportError(int err, const std::string& path,
                                   std::source_location where = std::source_location::current());

// The report file (csv_output_file.h: how it is opened and refused). Its
// rows go to a regular file in blocks and at the end of the scan, to a FIFO
// one by one, whole or not at all.
class ScanReport {
 public:
  // The report is opened, checked and written through `host`.
  explicit ScanReport(Host& host) : host_(host) {}
  ScanReport(const ScanReport&) = delete;
  ScanReport& operator=(const ScanReport&) = delete;

  // Opens `path` as the report in `format`; StartCsvOutputFiles checks it
  // and writes the header row. An earlier report in either format may be
  // replaced. Gives an empty text, or the line for standard error that
  // says why it could not be opened (the run then ends with
  // kExitCannotCreate).
  std::string Open(const std::string& path, OutputFormat format = OutputFormat::kCsv);
  OutputFormat Format() const { return parts_.format; }
  const std::string& Path() const { return file_.path; }
  // The open file, to tell it apart from the board's files.
  const CsvOutputFile& File() const { return file_; }
  CsvOutputFile& File() { return file_; }
  // Adds one row (held back for a block of rows on a regular file, see
  // AddCsvRow). Gives 0, or the host error that refused a write.
  int Add(const ReportRow& row);
  // Adds the totals of an area whose rows are all added: in JSON Lines
  // only (a CSV reader by position takes no other row). Gives 0 or the
  // host error.
  int AddTotal(const AreaFigures& area);
  // Writes the rows held back. Gives 0, or the host error that refused it.
  int Flush() { return FlushCsvRows(file_); }

 private:
  Host& host_;
  CsvOutputFile file_;
  ReportLineParts parts_;
  std::string line_;
};

}  // namespace faprobe
