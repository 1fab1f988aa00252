// The rows of the audit of --audit=FILE: a CSV file in UTF-8 with the
// quoting, escaping and text mark of the report (scan_report.h,
// csv_cell.h), a header row, then one row per finding.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace faprobe {

enum class AuditKind {
  kOrphan,       // a file in an area's directory that no record names
  kDuplicate,    // a host file found for a record after an earlier one
  kUnmatchable,  // an entry no record's name can reach (a subdirectory, a dot-name...)
};

struct AuditRow {
  AuditKind kind = AuditKind::kOrphan;
  char areaId = ' ';
  std::string_view title;         // code page 437, blanks at its end not shown
  std::optional<int64_t> record;  // duplicates: the record number in the area database
  std::string_view directory;     // the area's DOS directory, code page 437
  std::string_view hostPath;      // the host file or entry
  // Orphans and unmatchable entries: the entry's host name. Duplicates: the
  // record's file name in code page 437 (nameIsCp437).
  std::string_view name;
  bool nameIsCp437 = false;
  std::optional<int64_t> size;
  std::optional<std::time_t> modified;
  std::string_view note;  // plain UTF-8 that may hold code page 437 texts converted
};

// The column names, in order, and the line end.
std::string AuditHeader();
// One row with its line end.
std::string AuditLine(const AuditRow& row);

}  // namespace faprobe
