#include "outputs/scan_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/visible_text.h"
#include "host/host.h"
#include "outputs/csv_cell.h"
#include "texts/local_time_text.h"

namespace faprobe {
namespace {

class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (saved_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", saved_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string saved_;
};

TEST(VisibleTextTest, Cp437BecomesUtf8AndControlBytesBecomeEscapes) {
  struct Case {
    std::string cp437, visible;
  };
  const Case cases[] = {
      {"C:\\FILES\\A.ZIP", "C:\\FILES\\A.ZIP"},
      {"Caf\x82 \x84rger", "Café ärger"},
      {"\xC9\xCD\xBB", "╔═╗"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"\x1B[2J\x07\x7F", "\\x1B[2J\\x07\\x7F"},
      {"\r\n\t", "\\x0D\\x0A\\x09"},
      {"\xFF", "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleCp437(c.cp437), c.visible) << c.visible;
}

TEST(VisibleTextTest, HostTextKeepsWellFormedUtf8Only) {
  struct Case {
    std::string bytes, visible;
  };
  const Case cases[] = {
      {"/srv/bbs/caf\xC3\xA9", "/srv/bbs/café"},
      {"\xE2\x95\x94", "╔"},
      {"\xC3", "\\xC3"},                    // cut short
      {"\xC0\xAF", "\\xC0\\xAF"},           // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},  // C1 control (CSI)
      {"\x1B]0;x\x07", "\\x1B]0;x\\x07"},
      {"\xE9t\xE9", "\\xE9t\\xE9"},  // Latin-1, not UTF-8
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleHostText(c.bytes), c.visible) << c.visible;
}

TEST(LocalIso8601Test, LocalTimeWithItsOffset) {
  const std::time_t moment = 1'000'000'000;  // 2001-09-09 01:46:40 UTC
  {
    TimeZone zone("UTC");
    EXPECT_EQ(LocalIso8601(moment), "2001-09-09T01:46:40+00:00");
  }
  {
    TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(LocalIso8601(moment), "2001-09-08T21:46:40-04:00");
    EXPECT_EQ(LocalIso8601(moment + 86400 * 90), "2001-12-07T20:46:40-05:00");
  }
  {
    TimeZone zone("IST-5:30");
    EXPECT_EQ(LocalIso8601(moment), "2001-09-09T07:16:40+05:30");
  }
  {
    // A year of five digits, and one before the common era, in full.
    TimeZone zone("UTC");
    EXPECT_EQ(LocalIso8601(253'402'300'800), "10000-01-01T00:00:00+00:00");
    EXPECT_EQ(LocalIso8601(-62'198'755'200), "-001-01-01T00:00:00+00:00");
  }
}

TEST(ScanReportTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
  EXPECT_EQ(CsvField("plain text"), "plain text");
  EXPECT_EQ(CsvField(""), "");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\r\nlines"), "\"two\r\nlines\"");
}

TEST(ScanReportTest, RowsInColumnOrder) {
  TimeZone zone("UTC");
  EXPECT_EQ(
      ReportHeader(),
      "area,title,record,path,outcome,size,modified,host_path,note,was,stored_size,change\r\n");

  ReportRow found;
  found.areaId = 'A';
  found.title = "Utilities, \"best\"               ";
  found.record = 3;
  found.path = "C:\\FILES\\UTILS\\TOOL.ZIP";
  found.outcome = ReportOutcome::kFound;
  found.size = 6'000'000'000;
  found.modified = 1'000'000'000;
  found.hostPath = "/srv/c/FILES/UTILS/tool.zip";
  EXPECT_EQ(ReportLine(found),
            "A,\"Utilities, \"\"best\"\"\",3,C:\\FILES\\UTILS\\TOOL.ZIP,found,6000000000,"
            "2001-09-09T01:46:40+00:00,/srv/c/FILES/UTILS/tool.zip,,found,0,\r\n");

  ReportRow missing;
  missing.areaId = '\x84';
  missing.title = std::string_view("T\x1B[31m\0\0", 8);
  missing.record = 1;
  missing.path = "C:\\NEW\\\x8E\x1B.TXT";
  missing.outcome = ReportOutcome::kMissing;
  missing.note = "no such directory";
  EXPECT_EQ(ReportLine(missing),
            "ä,T\\x1B[31m,1,C:\\NEW\\Ä\\x1B.TXT,missing,,,,no such directory,found,0,\r\n");

  ReportRow skipped;
  skipped.areaId = 'D';
  skipped.title = "CD";
  skipped.record = 1;
  skipped.path = "D:\\CDROM";
  skipped.outcome = ReportOutcome::kSkipped;
  skipped.note = "excluded by /E";
  EXPECT_EQ(ReportLine(skipped), "D,CD,1,D:\\CDROM,skipped,,,,excluded by /E,found,0,\r\n");
}

// The last three columns: the record as read (its missing flag and size
// field) and what changed; a flag that the rules never write is noted.
TEST(ScanReportTest, TheRecordAsReadAndWhatChanged) {
  struct Case {
    ReportOutcome outcome;
    int16_t flag;
    int32_t stored;
    RecordChange change;
    const char* note;
    const char* end;  // the row from the note on
  } cases[] = {
      {ReportOutcome::kFound, 0, 4, RecordChange::kNone, "", ",found,4,\r\n"},
      {ReportOutcome::kFound, 1, 4, RecordChange::kBack, "", ",missing,4,back\r\n"},
      {ReportOutcome::kFound, 0, 3, RecordChange::kSizeDiffers, "", ",found,3,size differs\r\n"},
      {ReportOutcome::kMissing, 0, 4, RecordChange::kNewlyMissing, "no such file",
       "no such file,found,4,newly missing\r\n"},
      {ReportOutcome::kMissing, 7, 4, RecordChange::kNewlyMissing, "no such file",
       "no such file; missing flag was 7,found,4,newly missing\r\n"},
      {ReportOutcome::kFound, -2, 4, RecordChange::kNone, "", "missing flag was -2,found,4,\r\n"},
      {ReportOutcome::kSkipped, 1, 0, RecordChange::kNone, "excluded by /E",
       "excluded by /E,missing,0,\r\n"},
      // The field as the unsigned number it holds: what /S stores for 4 GiB
      // and more, and a size from 2 GiB to 4 GiB - 1.
      {ReportOutcome::kFound, 0, -1, RecordChange::kNone, "", ",found,4294967295,\r\n"},
      {ReportOutcome::kFound, 0, -1073741824, RecordChange::kNone, "", ",found,3221225472,\r\n"},
  };
  for (const Case& c : cases) {
    ReportRow row;
    row.areaId = 'A';
    row.title = "T";
    row.record = 1;
    row.path = "C:\\A.ZIP";
    row.outcome = c.outcome;
    row.note = c.note;
    row.missingFlag = c.flag;
    row.storedSize = c.stored;
    row.change = c.change;
    const std::string line = ReportLine(row);
    EXPECT_TRUE(line.ends_with(c.end)) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 11) << line;
  }
}

// JSON Lines: the same columns as members, numbers as numbers, absent
// values as null, a host path that had to escape something followed by its
// bytes.
TEST(ScanReportTest, JsonLinesRowsHoldTheColumnsAsMembers) {
  TimeZone zone("UTC");
  ReportRow found;
  found.areaId = 'A';
  found.title = "Caf\x82 \"best\"  ";
  found.record = 3;
  found.path = "C:\\FILES\\ORF\x82.ZIP";
  found.outcome = ReportOutcome::kFound;
  found.size = 6'000'000'000;
  found.modified = 1'000'000'000;
  found.hostPath = "/srv/c/ORF\x82.ZIP";
  found.storedSize = -1;
  found.change = RecordChange::kSizeDiffers;
  EXPECT_EQ(ReportLine(found, OutputFormat::kJsonLines),
            "{\"area\":\"A\",\"title\":\"Café \\\"best\\\"\",\"record\":3,"
            "\"path\":\"C:\\\\FILES\\\\ORFé.ZIP\",\"outcome\":\"found\",\"size\":6000000000,"
            "\"modified\":\"2001-09-09T01:46:40+00:00\",\"host_path\":\"/srv/c/ORF\\\\x82.ZIP\","
            "\"host_path_hex\":\"2f7372762f632f4f5246822e5a4950\",\"note\":null,\"was\":\"found\","
            "\"stored_size\":4294967295,\"change\":\"size differs\"}\n");
  ReportRow missing;
  missing.areaId = 'B';
  missing.record = 1;
  missing.path = "C:\\B.ZIP";
  missing.outcome = ReportOutcome::kMissing;
  missing.note = "no such file";
  missing.missingFlag = 1;
  EXPECT_EQ(ReportLine(missing, OutputFormat::kJsonLines),
            "{\"area\":\"B\",\"title\":\"\",\"record\":1,\"path\":\"C:\\\\B.ZIP\","
            "\"outcome\":\"missing\",\"size\":null,\"modified\":null,\"host_path\":null,"
            "\"note\":\"no such file\",\"was\":\"missing\",\"stored_size\":0,\"change\":null}\n");
  AreaFigures area;
  area.id = 'B';
  area.title = "Games                           ";
  area.found = 2;
  area.missing = 1;
  area.foundBytes = 5000000000;
  area.newlyMissing = 1;
  area.sizeDiffers = 2;
  EXPECT_EQ(ReportTotalLine(area),
            "{\"area\":\"B\",\"title\":\"Games\",\"kind\":\"total\",\"found\":2,\"missing\":1,"
            "\"skipped\":0,\"found_bytes\":5000000000,\"newly_missing\":1,\"back\":0,"
            "\"size_differs\":2}\n");
  // Every row of the report begins as an earlier report in JSON Lines is
  // known by.
  EXPECT_TRUE(ReportLine(missing, OutputFormat::kJsonLines).starts_with(kReportJsonStart));
  EXPECT_TRUE(ReportTotalLine(area).starts_with(kReportJsonStart));
}

// A path goes into its row as it is only when every byte is printable
// ASCII other than the comma and the double quote; one other byte, at any
// place of the path (the bytes are judged eight at a time), gives the
// visible and quoted field instead.
TEST(ScanReportTest, OneBytePastPrintableAsciiAnywhereMakesTheFieldVisibleAndQuoted) {
  const std::string plain = "C:\\FILES\\UTILS\\TOOL.ZIP";
  for (const char unplain : {'\x00', '\x09', '\x1F', ',', '"', '\x7F', '\x80', '\xFF'}) {
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string path = plain;
      path[at] = unplain;
      ReportRow row;
      row.areaId = 'A';
      row.title = "T";
      row.record = 1;
      row.path = path;
      row.outcome = ReportOutcome::kMissing;
      EXPECT_EQ(ReportLine(row),
                "A,T,1," + CsvTextField(VisibleCp437(path)) + ",missing,,,,,found,0,\r\n")
          << "byte " << static_cast<int>(static_cast<uint8_t>(unplain)) << " at " << at;
    }
  }
  for (const char printable : {' ', '!', '#', '+', '~', 'a'}) {
    std::string path = plain;
    path[9] = printable;
    ReportRow row;
    row.areaId = 'A';
    row.title = "T";
    row.record = 1;
    row.path = path;
    row.outcome = ReportOutcome::kMissing;
    EXPECT_EQ(ReportLine(row), "A,T,1," + path + ",missing,,,,,found,0,\r\n");
  }
}

// The title and time kept from the row before are used only for a row
// that has the same: every row reads as if it were made alone.
TEST(ScanReportTest, PartsKeptFromTheRowBeforeNeverCarryOverToARowThatDiffers) {
  ReportRow first;
  first.areaId = 'A';
  first.title = "Utilities  ";
  first.record = 1;
  first.path = "C:\\U\\A.ZIP";
  first.outcome = ReportOutcome::kFound;
  first.size = 10;
  first.modified = 1000000000;
  first.hostPath = "/srv/u/a.zip";
  ReportRow same = first;  // the same title and time, another file
  same.record = 2;
  ReportRow other = first;  // another title, another time
  other.title = "Games, \"old\"";
  other.modified = 1000000001;
  ReportRow empty = first;  // no title, no time
  empty.title = "";
  empty.outcome = ReportOutcome::kMissing;
  empty.size.reset();
  empty.modified.reset();
  ReportLineParts parts;
  std::string all;
  std::string expected;
  for (const ReportRow* row : {&first, &same, &other, &first, &empty, &other}) {
    AppendReportLine(*row, parts, all);
    expected += ReportLine(*row);
  }
  EXPECT_EQ(all, expected);
  EXPECT_NE(all.find("A,\"Games, \"\"old\"\"\",1,"), std::string::npos) << all;
  EXPECT_NE(all.find("A,,1,C:\\U\\A.ZIP,missing,,,/srv/u/a.zip,"), std::string::npos) << all;
}

// Rows go to a regular file in blocks of whole rows as they come, and the
// rest when the report is flushed.
TEST(ScanReportTest, RowsAreInTheFileInWholeBlocksAndAllOfThemOnceFlushed) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("scan_report_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "out.csv").string();
  {
    // An earlier report, longer than the new one: emptied, then written.
    std::ofstream old(path, std::ios::binary);
    old << ReportHeader()
        << "A,old title of an earlier run,1,C:\\OLD.ZIP,missing,,,,no such file\r\n";
  }
  auto contents = [&path] {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  ScanReport report(RealHost());
  ASSERT_EQ(report.Open(path), "");
  ASSERT_EQ(StartCsvOutputFiles({&report.File()}), "");
  EXPECT_EQ(contents(), ReportHeader());
  ReportRow row;
  row.areaId = 'A';
  row.record = 1;
  row.path = "X";
  ASSERT_EQ(report.Add(row), 0);
  EXPECT_EQ(contents(), ReportHeader());  // held back
  ASSERT_EQ(report.Flush(), 0);
  EXPECT_EQ(contents(), ReportHeader() + ReportLine(row));
  // Enough rows for more than one block: what is in the file without a
  // flush is whole rows, and the flush brings the rest.
  std::string all = ReportHeader() + ReportLine(row);
  for (int n = 2; n <= 6000; ++n) {
    row.record = n;
    ASSERT_EQ(report.Add(row), 0);
    all += ReportLine(row);
  }
  const std::string written = contents();
  EXPECT_GT(written.size(), ReportHeader().size() + ReportLine(row).size());
  EXPECT_LT(written.size(), all.size());
  EXPECT_EQ(written, all.substr(0, written.size()));
  EXPECT_TRUE(written.ends_with("\r\n"));
  ASSERT_EQ(report.Flush(), 0);
  EXPECT_EQ(contents(), all);
  EXPECT_NE(report.Open((dir / "no" / "such" / "dir.csv").string()), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace faprobe
