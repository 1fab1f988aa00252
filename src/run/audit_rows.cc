#include "run/audit_rows.h"

#include <iterator>

#include "run/local_time_text.h"
#include "run/scan_report.h"
#include "run/visible_text.h"

namespace faprobe {

namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

std::string_view KindWord(AuditKind kind) {
  switch (kind) {
    case AuditKind::kOrphan:
      return "orphan";
    case AuditKind::kDuplicate:
      return "duplicate";
    case AuditKind::kUnmatchable:
      return "unmatchable";
  }
  return "unmatchable";
}

}  // namespace

std::string AuditHeader() {
  return "kind,area,title,record,directory,host_path,name,size,modified,note" +
         std::string(kCsvLineEnd);
}

std::string AuditLine(const AuditRow& row) {
  const std::string fields[] = {
      std::string(KindWord(row.kind)),
      VisibleCp437(std::string_view(&row.areaId, 1)),
      VisibleCp437(DropTrailingBlanksAndNuls(row.title)),
      row.record ? std::to_string(*row.record) : std::string(),
      VisibleCp437(row.directory),
      VisibleHostPath(row.hostPath),
      row.nameIsCp437 ? VisibleCp437(row.name) : VisibleHostText(row.name),
      row.size ? std::to_string(*row.size) : std::string(),
      row.modified ? LocalIso8601(*row.modified) : std::string(),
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

}  // namespace faprobe
