/*
 * Builds the audit's text in memory, the header and one line per finding. AuditLine appends its
 * fields in the order AuditHeader names them, so a column added to one must go into the other at
 * the same place.
 */
#include "run/audit_rows.h"

#include "run/csv_cell.h"
#include "run/local_time_text.h"
#include "run/visible_text.h"

namespace faprobe {

namespace {

// csv_output_file.cc looks for this same pair to find where the last whole row ends.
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
  // The texts of the board and the host are text cells (csv_cell.h); the
  // kind, the numbers and the time are not.
  std::string line(KindWord(row.kind));
  // The comma goes before the field, so the kind must already stand in the line.
  const auto text = [&line](const std::string& visible) {
    line += ',';
    AppendCsvTextField(visible, line);
  };
  const auto plain = [&line](const std::string& field) {
    line += ',';
    AppendCsvField(field, line);
  };
  text(VisibleCp437(std::string_view(&row.areaId, 1)));
  text(VisibleCp437(DropTrailingBlanksAndNuls(row.title)));
  // An absent number still adds its comma, so the later fields stay under their own columns.
  plain(row.record ? std::to_string(*row.record) : std::string());
  text(VisibleCp437(row.directory));
  text(VisibleHostPath(row.hostPath));
  text(row.nameIsCp437 ? VisibleCp437(row.name) : VisibleHostText(row.name));
  plain(row.size ? std::to_string(*row.size) : std::string());
  plain(row.modified ? LocalIso8601(*row.modified) : std::string());
  text(VisibleHostText(row.note));
  line += kCsvLineEnd;
  return line;
}

}  // namespace faprobe
