// The rows of the audit of --audit=FILE: a CSV file in UTF-8 with the
// quoting and escaping of the report (scan_report.h), a header row, then
// one row per finding; with --format=jsonl the same rows as JSON Lines
// (output_row.h), and at the end each audited area's totals.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "outputs/output_row.h"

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

// What the audit found for one audited area: the rows that name it.
struct AuditAreaTotals {
  char areaId = ' ';
  std::string_view title;      // code page 437, blanks at its end not shown
  std::string_view directory;  // the area's DOS directory, code page 437
  int64_t orphans = 0;
  int64_t orphanBytes = 0;
  int64_t duplicates = 0;
  int64_t unmatchable = 0;
};

// The column names, in order, and the line end.
std::string AuditHeader();
// How every JSON Lines row of the audit begins: what an earlier audit in
// that format is known by.
inline constexpr std::string_view kAuditJsonStart = "{\"kind\":";
// One row with its line end.
std::string AuditLine(const AuditRow& row, OutputFormat format = OutputFormat::kCsv);
// An area's totals as a JSON Lines row ("kind":"total").
std::string AuditTotalLine(const AuditAreaTotals& totals);

}  // namespace faprobe
