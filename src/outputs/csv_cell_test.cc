#include "outputs/csv_cell.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/visible_text.h"
#include "host/path_form.h"
#include "outputs/audit_rows.h"
#include "outputs/scan_report.h"

namespace faprobe {
namespace {

// The cells of one CSV line without its line end, as a reader of the
// files takes them: quotes taken off (a doubled one is one), then one
// text mark dropped from the start of a cell.
std::vector<std::string> ReadCells(std::string_view line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  for (std::string& cell : cells) {
    if (cell.starts_with('\'')) cell.erase(0, 1);
  }
  return cells;
}

TEST(CsvCellTest, ATextThatASpreadsheetWouldRunGetsOneMarkAndReadsBackAsItWas) {
  struct Case {
    std::string text, cell;
  };
  const Case cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "'+1"},
      {"-X.ZIP", "'-X.ZIP"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"=1,2", "\"'=1,2\""},
      // The mark itself is marked, so that dropping one gives it back.
      {"'quoted'", "''quoted'"},
      {"'", "''"},
      {"A=B", "A=B"},
      {" =1", " =1"},
      {"C:\\FILES", "C:\\FILES"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CsvTextField(c.text), c.cell);
    EXPECT_EQ(ReadCells(c.cell), std::vector<std::string>{c.text});
  }
  // Numbers are no text cells: a field of its own leaves them alone.
  EXPECT_EQ(CsvField("-1"), "-1");
}

// Every text cell of a row is marked, not only the title: a name or a
// path a board or a host holds can begin with any of the characters.
// A host path as the outputs show it: as the host spells it, a backslash
// of it written twice.
std::string Shown(std::string_view path) {
  std::string shown;
  (void)AppendVisibleHostName(ShownPath(path), shown);
  return shown;
}

TEST(CsvCellTest, EveryTextCellOfTheReportAndTheAuditIsMarked) {
  ReportRow report;
  report.areaId = '=';
  report.title = "+Title  ";
  report.record = 2;
  report.path = "-C:\\F\\@A.ZIP";
  report.outcome = ReportOutcome::kFound;
  report.size = 7;
  report.hostPath = "@host/a.zip";
  report.note = "'note";
  std::string line = ReportLine(report);
  EXPECT_EQ(line, "'=,'+Title,2,'-C:\\F\\@A.ZIP,found,7,,'" + Shown("@host/a.zip") +
                      ",''note,found,0,\r\n");
  line.resize(line.size() - 2);
  EXPECT_EQ(ReadCells(line),
            (std::vector<std::string>{"=", "+Title", "2", "-C:\\F\\@A.ZIP", "found", "7", "",
                                      Shown("@host/a.zip"), "'note", "found", "0", ""}));

  AuditRow audit;
  audit.kind = AuditKind::kDuplicate;
  audit.areaId = '@';
  audit.title = "=Games";
  audit.record = 3;
  audit.directory = "+C:\\G";
  audit.hostPath = "-/srv/g/x";
  audit.name = "=X";
  audit.nameIsCp437 = true;
  audit.size = 0;
  audit.note = "-same, as before";
  line = AuditLine(audit);
  EXPECT_EQ(line, "duplicate,'@,'=Games,3,'+C:\\G,'" + Shown("-/srv/g/x") +
                      ",'=X,0,,\"'-same, as before\"\r\n");
  line.resize(line.size() - 2);
  EXPECT_EQ(ReadCells(line),
            (std::vector<std::string>{"duplicate", "@", "=Games", "3", "+C:\\G", Shown("-/srv/g/x"),
                                      "=X", "0", "", "-same, as before"}));
}

}  // namespace
}  // namespace faprobe
