// Whole runs with --format=jsonl: the report and the audit as JSON Lines
// that a strict reader takes, with the CSV's columns as members, each
// area's totals, and host paths that round-trip to their exact bytes, even
// a name whose text a real name could imitate in the CSV of before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/file_bytes.h"
#include "support/json_reader.h"

namespace faprobe::test {
namespace {

// A byte that is no part of UTF-8, and a real name that holds the text of
// its escape.
const std::string kRawName = "ORF\x82.ZIP";
const std::string kLookAlike = "ORF\\x82.ZIP";

void MakeNamesBoard(Board& board) {
  MakeBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A'));
  WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  WriteFile(board.bbs / "DATABASE.CFG",
            Joined({DatabaseRecordBytes("NAMES", "C:\\FILES", "Names", 'A'),
                    DatabaseRecordBytes("", "", "", ' ')}));
  // The record names the raw byte's file (0x82 is é in code page 437).
  WriteFile(board.bbs / "DATA" / "NAMES.DAT",
            Joined({FileRecordBytes(kRawName, 1, 1), FileRecordBytes("GONE.ZIP", 1, 2)}));
  WriteFile(board.driveC / "FILES" / kRawName, "raw");
  WriteFile(board.driveC / "FILES" / kLookAlike, "look-alike");
  WriteFile(board.driveC / "FILES" / "NEW\xFF.ZIP", "new");
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The exact bytes of a row's host path: from host_path_hex where the text
// had to escape something, else the text itself.
std::string HostPathBytes(const JsonValue& row) {
  const JsonValue* hex = row.Member("host_path_hex");
  if (hex != nullptr) return FromHex(hex->text);
  return row.Member("host_path")->text;
}

std::vector<std::string> Columns(const std::string& header) {
  std::vector<std::string> columns;
  std::size_t at = 0;
  while (at <= header.size()) {
    const std::size_t comma = header.find(',', at);
    const std::size_t end = comma == std::string::npos ? header.size() : comma;
    columns.push_back(header.substr(at, end - at));
    at = end + 1;
  }
  return columns;
}

TEST(JsonLinesRunTest, RowsParseStrictlyAndHostPathsRoundTripToTheirBytes) {
  Board board;
  MakeNamesBoard(board);
  const std::string files = (board.driveC / "FILES").string() + "/";
  const ProgramRun run =
      RunFaprobeWithInput(board, {"--format=jsonl", "--report=report.jsonl", "--audit=audit.jsonl"},
                          std::string(16, 'x'));
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  // The report: the CSV's columns in order (host_path_hex after host_path
  // where it is there), then the area's totals.
  const std::vector<JsonValue> report = ReadJsonLines(ReadFile(board.bbs / "report.jsonl"));
  ASSERT_EQ(report.size(), 3u);
  std::vector<std::string> columns = Columns(
      "area,title,record,path,outcome,size,modified,host_path,host_path_hex,note,was,stored_size,"
      "change");
  EXPECT_EQ(MemberNames(report[0]), columns);
  EXPECT_EQ(report[0].Member("path")->text, "C:\\FILES\\ORFé.ZIP");
  EXPECT_EQ(report[0].Member("size")->number, "3");
  EXPECT_EQ(report[0].Member("host_path")->text, files + "ORF\\x82.ZIP");
  EXPECT_EQ(HostPathBytes(report[0]), files + kRawName);
  EXPECT_EQ(report[0].Member("change")->text, "back");
  columns.erase(columns.begin() + 8);  // no escape in GONE.ZIP's row: no hex
  EXPECT_EQ(MemberNames(report[1]), columns);
  EXPECT_TRUE(report[1].Member("size")->IsNull());
  EXPECT_TRUE(report[1].Member("host_path")->IsNull());
  EXPECT_TRUE(report[1].Member("change")->IsNull());
  EXPECT_EQ(report[1].Member("stored_size")->kind, JsonValue::Kind::kNumber);
  const JsonValue& total = report[2];
  EXPECT_EQ(total.Member("kind")->text, "total");
  EXPECT_EQ(total.Member("area")->text, "A");
  EXPECT_EQ(total.Member("found")->number, "1");
  EXPECT_EQ(total.Member("missing")->number, "1");
  EXPECT_EQ(total.Member("found_bytes")->number, "3");
  EXPECT_EQ(total.Member("back")->number, "1");

  // The audit: the look-alike (a name no record can hold, for its
  // backslash) and the orphan with a byte that is no UTF-8, each back to
  // its exact bytes, though their texts read almost alike.
  const std::vector<JsonValue> audit = ReadJsonLines(ReadFile(board.bbs / "audit.jsonl"));
  ASSERT_EQ(audit.size(), 3u);
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(MemberNames(audit[i]),
              Columns("kind,area,title,record,directory,host_path,host_path_hex,name,name_hex,size,"
                      "modified,note"));
    paths.push_back(HostPathBytes(audit[i]));
    EXPECT_EQ(FromHex(audit[i].Member("name_hex")->text), paths.back().substr(files.size()));
  }
  EXPECT_EQ(audit[0].Member("host_path")->text, files + "NEW\\xFF.ZIP");
  EXPECT_EQ(paths[0], files + "NEW\xFF.ZIP");
  EXPECT_EQ(audit[1].Member("host_path")->text, files + "ORF\\\\x82.ZIP");
  EXPECT_EQ(paths[1], files + kLookAlike);
  EXPECT_EQ(audit[2].Member("kind")->text, "total");
  EXPECT_EQ(audit[2].Member("orphans")->number, "1");
  EXPECT_EQ(audit[2].Member("orphan_bytes")->number, "3");
  EXPECT_EQ(audit[2].Member("unmatchable")->number, "1");
  EXPECT_EQ(run.errors.find("faprobe: audit: 1 orphans (3 bytes), 0 duplicates, 1 unmatchable"),
            run.errors.find("faprobe: audit: 1 orphans"));

  // The CSV writes the two names apart as well, and an earlier report in
  // JSON Lines is replaced by one in CSV.
  const ProgramRun csv = RunFaprobeWithInput(
      board, {"--read-only", "--report=report.jsonl", "--audit=audit.csv"}, std::string(16, 'x'));
  EXPECT_EQ(csv.exitCode, 0) << csv.errors;
  const std::string auditCsv = ReadFile(board.bbs / "audit.csv");
  EXPECT_NE(auditCsv.find("," + files + "ORF\\\\x82.ZIP,ORF\\\\x82.ZIP,10,"), std::string::npos)
      << auditCsv;
  const std::string reportCsv = ReadFile(board.bbs / "report.jsonl");
  EXPECT_NE(reportCsv.find("," + files + "ORF\\x82.ZIP,,found,"), std::string::npos) << reportCsv;
}

}  // namespace
}  // namespace faprobe::test
