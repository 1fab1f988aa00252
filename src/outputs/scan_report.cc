/*
 * Turns processed records and area totals into report text and passes it on to the output file.
 * AppendReportLine builds each row: ReportLine calls it with fresh parts, while ScanReport::Add
 * passes the parts_ kept from row to row, so an unchanged title or time is not made again. Open
 * comes before the first Add, since it sets the format and clears those parts. A refused write
 * comes back as a host error number, which RaiseReportError turns into a thrown RunError.
 */
#include "outputs/scan_report.h"

#include <charconv>
#include <iterator>
#include <utility>

#include "base/ascii_text.h"
#include "base/error.h"
#include "base/visible_text.h"
#include "host/host_error.h"
#include "texts/local_time_text.h"

namespace faprobe {

namespace {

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

// The columns, in order: those of the first reports, then what changed.
constexpr std::string_view kColumns[] = {
    "area",     "title",     "record", "path", "outcome",     "size",
    "modified", "host_path", "note",   "was",  "stored_size", "change",
};

// The note of a row, with the missing flag as read when the rules never
// write that value.
std::string_view NoteOf(const ReportRow& row, std::string& note) {
  // The result views either the row's own note or `note`, so in the second case it holds only
  // until that string is next changed.
  if (IsRuleFlag(row.missingFlag)) return row.note;
  note.assign(row.note);
  if (!note.empty()) note += "; ";
  note += "missing flag was ";
  // Eight chars hold any int16_t: the longest, -32768, takes six.
  char digits[8];
  const std::to_chars_result end =
      std::to_chars(std::begin(digits), std::end(digits), row.missingFlag);
  note.append(digits, static_cast<std::size_t>(end.ptr - digits));
  return note;
}

}  // namespace

std::string ReportHeader() { return CsvHeader(kColumns); }

std::string ReportLine(const ReportRow& row, OutputFormat format) {
  ReportLineParts parts;
  parts.format = format;
  std::string line;
  AppendReportLine(row, parts, line);
  return line;
}

void AppendReportLine(const ReportRow& row, ReportLineParts& parts, std::string& out) {
  OutputRow cells(parts.format, out, parts.scratch);
  cells.Text(kColumns[0], std::string_view(&row.areaId, 1), CellText::kCp437);
  const std::string_view title = DropTrailingBlanksAndNuls(row.title);
  // An empty titleField also means that no cell was made yet: a first row with an empty title
  // equals the empty rawTitle and would otherwise go without its cell.
  if (title != parts.rawTitle || parts.titleField.empty()) {
    parts.rawTitle.assign(title);
    parts.titleField.clear();
    OutputRow::MakeTextCell(parts.format, title, CellText::kCp437, parts.scratch, parts.titleField);
  }
  cells.Cell(kColumns[1], parts.titleField);
  cells.Number(kColumns[2], row.record);
  cells.Text(kColumns[3], row.path, CellText::kCp437);
  cells.Text(kColumns[4], OutcomeWord(row.outcome), CellText::kWord);
  cells.Number(kColumns[5], row.size);
  // A moment of 0 is a valid time, so hasMoment tells it from "none yet"; without it a first file
  // dated 0 would show an empty text.
  if (row.modified && (!parts.hasMoment || parts.moment != *row.modified)) {
    parts.hasMoment = true;
    parts.moment = *row.modified;
    LocalIso8601Into(*row.modified, parts.momentText, parts.localHour);
  }
  cells.TextOrNull(kColumns[6], row.modified ? std::string_view(parts.momentText) : "",
                   CellText::kWord);
  cells.TextOrNull(kColumns[7], row.hostPath, CellText::kHostName);
  cells.TextOrNull(kColumns[8], NoteOf(row, parts.note), CellText::kHostText);
  cells.Text(kColumns[9], ReadsAsMissing(row.missingFlag) ? "missing" : "found", CellText::kWord);
  // The field read as the unsigned number it holds: 4294967295 is what /S
  // stores for a file of 4 GiB or more.
  cells.Number(kColumns[10], static_cast<uint32_t>(row.storedSize));
  cells.TextOrNull(kColumns[11], ChangeWord(row.change), CellText::kWord);
  cells.End();
}

std::string ReportTotalLine(const AreaFigures& area) {
  std::string line;
  std::string scratch;
  OutputRow cells(OutputFormat::kJsonLines, line, scratch);
  // "area" has to stay the first member: kReportJsonStart, by which Open knows an earlier report,
  // begins with it.
  cells.Text("area", std::string_view(&area.id, 1), CellText::kCp437);
  cells.Text("title", DropTrailingBlanksAndNuls(area.title), CellText::kCp437);
  cells.Text("kind", "total", CellText::kWord);
  cells.Number("found", area.found);
  cells.Number("missing", area.missing);
  cells.Number("skipped", area.skipped);
  cells.Number("found_bytes", area.foundBytes);
  cells.Number("newly_missing", area.newlyMissing);
  cells.Number("back", area.back);
  cells.Number("size_differs", area.sizeDiffers);
  cells.End();
  return line;
}

void RaiseReportError(int err, const std::string& path, std::source_location where) {
  RunError error(ErrorNumberForHostError(err), ErrorAddressOf(where), err);
  error.hostPath = path;
  throw error;
}

std::string ScanReport::Open(const std::string& path, OutputFormat format) {
  // The reset also puts the format back to CSV, so the format is set after it.
  parts_ = ReportLineParts{};
  parts_.format = format;
  const std::string header = ReportHeader();
  // The header of the reports before the columns of what changed, so that
  // a nightly report made before is replaced too.
  std::string earlier = header.substr(0, header.find(",was,")) + "\r\n";
  // Both earlier beginnings are passed whatever the new format is, so a CSV report can give way to
  // JSON Lines and the reverse. The shortened header ends at "note"; the cut took its CR LF, which
  // is added back.
  return OpenCsvOutputFile(host_, path, "report",
                           format == OutputFormat::kCsv ? header : std::string(), file_,
                           {std::move(earlier), std::string(kReportJsonStart)});
}

int ScanReport::Add(const ReportRow& row) {
  // AppendReportLine only appends, so the row before has to go first.
  line_.clear();
  AppendReportLine(row, parts_, line_);
  return AddCsvRow(file_, line_);
}

int ScanReport::AddTotal(const AreaFigures& area) {
  if (parts_.format != OutputFormat::kJsonLines) return 0;
  return AddCsvRow(file_, ReportTotalLine(area));
}

}  // namespace faprobe
