// Whole runs that tell what changed since the last run that wrote the
// records: the report's was, stored_size and change columns and the
// warning on standard error, on a board checked twice with files taken
// away, brought back and cut short in between, and records changed by
// another program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/board_layout.h"
#include "support/expected_output.h"
#include "support/expected_records.h"
#include "support/file_bytes.h"
#include "support/record_bytes.h"

namespace faprobe::test {
namespace {

constexpr int64_t kBig = (int64_t{1} << 32) + 7;  // 4 GiB + 7

// One area, UPLOADS in C:\FILES, whose records name `names`.
void MakeUploadsBoard(Board& board, const std::vector<std::string>& names) {
  MakeBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A'));
  WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  WriteFile(board.bbs / "DATABASE.CFG",
            Joined({DatabaseRecordBytes("UPLOADS", "C:\\FILES", "Uploads", 'A'),
                    DatabaseRecordBytes("", "", "", ' ')}));
  std::vector<std::string> records;
  for (std::size_t i = 0; i < names.size(); ++i) {
    records.push_back(FileRecordBytes(names[i], 1, static_cast<int>(i) + 1));
  }
  WriteFile(board.bbs / "DATA" / "UPLOADS.DAT", Joined(records));
}

fs::path Database(const Board& board) { return board.bbs / "DATA" / "UPLOADS.DAT"; }

void PutSparse(const fs::path& path, int64_t size) {
  WriteFile(path, "");
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

// What another program writes into record `n` (from 1): a 16-bit or a
// 32-bit field.
void Poke16(const Board& board, int n, std::size_t field, uint16_t value) {
  std::string bytes = ReadFile(Database(board));
  std::string record = bytes.substr(static_cast<std::size_t>(n - 1) * 582, 582);
  PutLe16(record, field, value);
  bytes.replace(static_cast<std::size_t>(n - 1) * 582, 582, record);
  WriteFile(Database(board), bytes);
}
void Poke32(const Board& board, int n, std::size_t field, uint32_t value) {
  std::string bytes = ReadFile(Database(board));
  std::string record = bytes.substr(static_cast<std::size_t>(n - 1) * 582, 582);
  PutLe32(record, field, value);
  bytes.replace(static_cast<std::size_t>(n - 1) * 582, 582, record);
  WriteFile(Database(board), bytes);
}

// The report's rows without the header, each from its record number on.
std::vector<std::string> RowsOf(const std::string& report) {
  std::vector<std::string> rows;
  std::size_t at = report.find("\r\n") + 2;
  while (at < report.size()) {
    const std::size_t end = report.find("\r\n", at);
    rows.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  return rows;
}

TEST(RecordChangesRunTest, ASecondRunTellsWhatWentMissingCameBackOrChangedSize) {
  Board board;
  MakeUploadsBoard(
      board, {"KEEP.ZIP", "GONE.ZIP", "BACK.ZIP", "CUT.ZIP", "BIG.ZIP", "BIG2.ZIP", "ODD.ZIP"});
  const fs::path files = board.driveC / "FILES";
  WriteFile(files / "KEEP.ZIP", "keep");
  WriteFile(files / "GONE.ZIP", "gone");
  WriteFile(files / "CUT.ZIP", "0123456789");
  PutSparse(files / "BIG.ZIP", kBig);
  PutSparse(files / "BIG2.ZIP", kBig);
  WriteFile(files / "ODD.ZIP", "odd");
  // The first run stores the sizes; BACK.ZIP is missing.
  const ProgramRun first = RunFaprobeWithInput(board, {"/S "}, std::string(64, 'x'));
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  // Then GONE.ZIP goes, BACK.ZIP comes, CUT.ZIP is cut short, and another
  // program writes 7 into ODD.ZIP's missing flag and BIG2.ZIP's size field
  // (its size's low 32 bits, which /S never stores).
  fs::remove(files / "GONE.ZIP");
  WriteFile(files / "BACK.ZIP", "back!");
  fs::resize_file(files / "CUT.ZIP", 3);
  Poke16(board, 7, layout::kMissingFlag, 7);
  Poke32(board, 6, layout::kSize, 7);
  const std::string before = ReadFile(Database(board));

  // A dry run, a read-only run and a real run judge every record alike,
  // with or without /S.
  const std::vector<std::vector<std::string>> runs = {{"--dry-run", "--report=dry.csv"},
                                                      {"--read-only", "--report=look.csv"},
                                                      {"--report=out.csv"}};
  std::vector<std::vector<std::string>> reports;
  for (const std::vector<std::string>& arguments : runs) {
    const ProgramRun run = RunFaprobeWithInput(board, arguments, std::string(64, 'x'));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string report = arguments.back().substr(9);
    EXPECT_NE(run.errors.find("faprobe: warning: since the last run that wrote these records: 1 "
                              "newly missing, 1 back, 2 sizes differ; see " +
                              report + "\n"),
              std::string::npos)
        << run.errors;
    reports.push_back(RowsOf(ReadFile(board.bbs / report)));
  }
  EXPECT_EQ(reports[0], reports[2]);
  EXPECT_EQ(reports[1], reports[2]);
  const std::vector<std::string>& rows = reports[2];
  ASSERT_EQ(rows.size(), 7u);
  struct Expected {
    const char* file;
    std::string end;  // from the note on
  } expected[] = {
      {"KEEP.ZIP", ",found,4,"},
      {"GONE.ZIP", "no such file,found,4,newly missing"},
      {"BACK.ZIP", "," + AsReadCells(before, 3) + ",back"},
      {"CUT.ZIP", ",found,10,size differs"},
      {"BIG.ZIP", ",found,4294967295,"},  // as /S stored it: not flagged every night
      {"BIG2.ZIP", ",found,7,size differs"},
      {"ODD.ZIP", "missing flag was 7,found,3,"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].file);
    EXPECT_NE(rows[i].find(expected[i].file), std::string::npos) << rows[i];
    EXPECT_TRUE(rows[i].ends_with(expected[i].end)) << rows[i];
  }
}

TEST(RecordChangesRunTest, TheWarningNamesTheReportOrTheOptionAndFilesBackAloneWriteNone) {
  Board board;
  MakeUploadsBoard(board, {"A.ZIP", "B.ZIP"});
  // A.ZIP came back, with the size the board stored; B.ZIP was found by
  // the last run and is missing now.
  WriteFile(board.driveC / "FILES" / "A.ZIP", "abc");
  Poke32(board, 1, layout::kSize, 3);
  Poke16(board, 2, layout::kMissingFlag, 0);
  const ProgramRun plain = RunFaprobeWithInput(board, {"--read-only"}, std::string(16, 'x'));
  EXPECT_NE(plain.errors.find("faprobe: warning: since the last run that wrote these records: 1 "
                              "newly missing, 1 back, 0 sizes differ; --report=FILE lists them\n"),
            std::string::npos)
      << plain.errors;
  // B.ZIP is there again: A.ZIP back alone is no warning, and --strict
  // finds nothing to tell.
  WriteFile(board.driveC / "FILES" / "B.ZIP", "b");
  Poke32(board, 2, layout::kSize, 1);
  const ProgramRun clean =
      RunFaprobeWithInput(board, {"--strict", "--report=out.csv"}, std::string(16, 'x'));
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_EQ(clean.errors, "");
  EXPECT_TRUE(ReadFile(board.bbs / "out.csv").find(",missing,3,back\r\n") != std::string::npos);
}

}  // namespace
}  // namespace faprobe::test
