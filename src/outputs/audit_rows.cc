/*
 * Turns one audit finding, or one area's totals, into a finished line. Both line builders pass
 * their cells to an OutputRow, named from one column table that also makes the CSV header, and
 * return the line after End. No state is kept between calls.
 */
#include "outputs/audit_rows.h"

#include "base/ascii_text.h"
#include "base/visible_text.h"
#include "texts/local_time_text.h"

namespace faprobe {

namespace {

// AuditLine fills these by index in this order, so moving a name means moving its cell too, or CSV
// values land under the wrong heading. "kind" has to stay first, since kAuditJsonStart expects
// each JSON row to begin with it.
constexpr std::string_view kColumns[] = {
    "kind", "area", "title", "record", "directory", "host_path", "name", "size", "modified", "note",
};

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

std::string AuditHeader() { return CsvHeader(kColumns); }

std::string AuditLine(const AuditRow& row, OutputFormat format) {
  std::string line;
  std::string scratch;
  OutputRow cells(format, line, scratch);
  cells.Text(kColumns[0], KindWord(row.kind), CellText::kWord);
  cells.Text(kColumns[1], std::string_view(&row.areaId, 1), CellText::kCp437);
  cells.Text(kColumns[2], DropTrailingBlanksAndNuls(row.title), CellText::kCp437);
  cells.Number(kColumns[3], row.record);
  cells.Text(kColumns[4], row.directory, CellText::kCp437);
  cells.Text(kColumns[5], row.hostPath, CellText::kHostName);
  cells.Text(kColumns[6], row.name, row.nameIsCp437 ? CellText::kCp437 : CellText::kHostName);
  cells.Number(kColumns[7], row.size);
  // Without a time the text is empty, and so is the CSV cell: size 0 with no time gives "0,,".
  const std::string modified = row.modified ? LocalIso8601(*row.modified) : std::string();
  cells.TextOrNull(kColumns[8], modified, CellText::kWord);
  cells.TextOrNull(kColumns[9], row.note, CellText::kHostText);
  cells.End();
  return line;
}

std::string AuditTotalLine(const AuditAreaTotals& totals) {
  std::string line;
  std::string scratch;
  OutputRow cells(OutputFormat::kJsonLines, line, scratch);
  cells.Text(kColumns[0], "total", CellText::kWord);
  cells.Text(kColumns[1], std::string_view(&totals.areaId, 1), CellText::kCp437);
  cells.Text(kColumns[2], DropTrailingBlanksAndNuls(totals.title), CellText::kCp437);
  // Index 3, the record number, is passed over because totals belong to a whole area.
  cells.Text(kColumns[4], totals.directory, CellText::kCp437);
  cells.Number("orphans", totals.orphans);
  cells.Number("orphan_bytes", totals.orphanBytes);
  cells.Number("duplicates", totals.duplicates);
  cells.Number("unmatchable", totals.unmatchable);
  cells.End();
  return line;
}

}  // namespace faprobe
