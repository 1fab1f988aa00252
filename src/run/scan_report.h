// The report of --report=FILE: a CSV file (RFC 4180: fields separated by
// commas, quoted when they hold a comma or a double quote, lines ended with
// CR LF) in UTF-8, a header row, then one row per processed record, each
// written as soon as the record is done, so a run cut short leaves the rows
// done so far.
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
};

// The column names, in order, and the line end.
std::string ReportHeader();
// One row with its line end.
std::string ReportLine(const ReportRow& row);
// One CSV field: quoted (inner quotes doubled) when it holds a comma, a
// double quote, a CR or an LF.
std::string CsvField(std::string_view text);

// A failed write of the report ends the run with the error of the host's
// error `err`, naming the report file.
[[noreturn]] void RaiseReportError(int err, const std::string& path,
                                   std::source_location where = std::source_location::current());

// The line on standard error when the report cannot be made, and the exit
// code then (the usual code of a file that cannot be created).
void WriteReportRefusal(const std::string& path, int err);
inline constexpr int kExitCannotCreate = 73;

// The report file. Its rows go straight to the file, one write each.
class ScanReport {
 public:
  ScanReport() = default;
  ~ScanReport();
  ScanReport(const ScanReport&) = delete;
  ScanReport& operator=(const ScanReport&) = delete;

  // Creates (or empties) `path` and writes the header row. Gives 0, or the
  // host error that refused it.
  int Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // Writes one row. Gives 0, or the host error that refused the write.
  int Add(const ReportRow& row);
  void Close();

 private:
  int Write(const std::string& bytes);

  int fd_ = -1;
  std::string path_;
};

}  // namespace faprobe
