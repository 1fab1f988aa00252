// Whole runs with --report=FILE: one CSV row per processed record, in
// UTF-8 with the board's texts converted from code page 437, written as
// the scan goes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/expected_output.h"
#include "support/expected_records.h"
#include "support/fault_board.h"

namespace faprobe::test {
namespace {

// Areas with every outcome and every reason the report knows.
void MakeReportBoard(AreaBoard& board) {
  board.Write({{'A',
                "UTILS",
                "C:\\FILES\\UTILS",
                "Caf\x82, \"Tools\" \x1b[2J",
                {"TOOL.ZIP", "GONE.ZIP", "SUBDIR", ".HIDDEN", "CAF\x82.TXT", "A,B.ZIP"}},
               {'B', "GONE", "C:\\FILES\\GONE", "Gone", {"A.ZIP"}},
               {'C', "CDROM", "Q:\\CDROM", "CD-ROM", {"DISC.ISO"}},
               {'D', "BACKUP", "D:\\BACKUP", "Backups", {"OLD.ZIP", "OLDER.ZIP"}}});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  board.PutDriveCFile("FILES/UTILS/.hidden", "h");
  board.PutDriveCFile("FILES/UTILS/Caf\xC3\xA9.txt", "coffee");
  // On the host, but under a name DOS cannot hold.
  board.PutDriveCFile("FILES/UTILS/A,B.ZIP", "ab");
  fs::create_directories(board.driveC / "FILES" / "UTILS" / "SUBDIR");
}

TEST(ReportRunTest, OneRowPerProcessedRecordWithItsOutcomeAndReason) {
  AreaBoard board;
  MakeReportBoard(board);
  const std::string utils = (board.driveC / "FILES" / "UTILS").string();
  const std::string title = "\"Café, \"\"Tools\"\" \\x1B[2J\"";

  const std::string utilsDb = board.DatabaseBytes("UTILS");
  const std::string otherDb = board.DatabaseBytes("GONE");  // every one-record area's alike
  const ProgramRun run = board.Run({"--report=out.csv", "/E", "D"}, NoEscapeKeys());

  EXPECT_EQ(run.exitCode, 0);
  // The board's records were left by a run that found every file missing:
  // the files found are back.
  const auto asRead = [](const std::string& database, int n) {
    return "," + AsReadCells(database, n) + ",";
  };
  const std::string row = "A," + title + ",";
  EXPECT_EQ(std::string(kReportHeader) + row +
                "1,C:\\FILES\\UTILS\\TOOL.ZIP,found,4,2001-06-01T12:00:00+00:00," + utils +
                "/TOOL.ZIP," + asRead(utilsDb, 1) + "back\r\n" + row +
                "2,C:\\FILES\\UTILS\\GONE.ZIP,missing,,,,no such file" + asRead(utilsDb, 2) +
                "\r\n" + row + "3,C:\\FILES\\UTILS\\SUBDIR,missing,,,,not a regular file" +
                asRead(utilsDb, 3) + "\r\n" + row +
                "4,C:\\FILES\\UTILS\\.HIDDEN,missing,,,,hidden" + asRead(utilsDb, 4) + "\r\n" +
                row + "5,C:\\FILES\\UTILS\\CAFé.TXT,found,6,2001-06-01T12:00:00+00:00," + utils +
                "/Café.txt," + asRead(utilsDb, 5) + "back\r\n" + row +
                "6,\"C:\\FILES\\UTILS\\A,B.ZIP\",missing,,,,not a name DOS can hold" +
                asRead(utilsDb, 6) +
                "\r\n"
                "B,Gone,1,C:\\FILES\\GONE\\A.ZIP,missing,,,,no such directory" +
                asRead(otherDb, 1) +
                "\r\n"
                "C,CD-ROM,1,Q:\\CDROM\\DISC.ISO,missing,,,,no such drive" +
                asRead(otherDb, 1) +
                "\r\n"
                "D,Backups,1,D:\\BACKUP,skipped,,,,excluded by /E" +
                asRead(otherDb, 1) + "\r\n",
            ReadFile(board.bbs / "out.csv"));
  // The report changes nothing else: the output is that of the same run
  // without it.
  AreaBoard plain;
  MakeReportBoard(plain);
  EXPECT_EQ(WithElapsedMasked(run.output),
            WithElapsedMasked(plain.Run({"/E", "D"}, NoEscapeKeys()).output));
}

// The row is made of the scan's own lookup: a file taken away by another
// program just after the lookup saw it is still the found file of its
// row, with the size, time and host path that the lookup saw.
TEST(ReportRunTest, ARowTellsWhatTheScansLookupFound) {
  AreaBoard board;
  board.Write({{'A', "UTILS", "C:\\FILES", "Utilities", {"TOOL.ZIP"}}});
  board.PutDriveCFile("FILES/TOOL.ZIP", "tool");
  const std::string before = board.DatabaseBytes("UTILS");
  const ProgramRun run = board.Run(
      {"--report=out.csv"}, NoEscapeKeys(),
      FaultShimSettings({"FAULT_SHIM_UNLINK_AFTER_STAT=TOOL.ZIP", "FAPROBE_LOOKAHEAD=0"}));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_FALSE(fs::exists(board.driveC / "FILES" / "TOOL.ZIP"));  // the shim did its part
  EXPECT_NE(run.output.find("  Found     C:\\FILES\\TOOL.ZIP"), std::string::npos) << run.output;
  EXPECT_EQ(ReadFile(board.bbs / "out.csv"),
            std::string(kReportHeader) +
                "A,Utilities,1,C:\\FILES\\TOOL.ZIP,found,4,2001-06-01T12:00:00+00:00," +
                (board.driveC / "FILES" / "TOOL.ZIP").string() + ",," + AsReadCells(before, 1) +
                ",back\r\n");
}

// A full disk ends the run with its error report, naming the report, and
// leaves the rows before it whole: no torn row at the end.
TEST(ReportRunTest, AFullDiskLeavesWholeRowsOnly) {
  AreaBoard board;
  MakeReportBoard(board);
  // The whole report first, by a run that writes no record, so the run
  // after it reads the same records and makes the same rows.
  ASSERT_EQ(board.Run({"--report=out.csv", "--read-only"}, NoEscapeKeys()).exitCode, 0);
  const std::string full = ReadFile(board.bbs / "out.csv");
  // Room for the header, two rows and part of the third.
  std::size_t room = kReportHeader.size();
  for (int row = 0; row < 2; ++row) room = full.find("\r\n", room) + 2;
  room += 10;
  const ProgramRun run =
      board.Run({"--report=out.csv"}, NoEscapeKeys(),
                FaultShimSettings({"FAULT_SHIM_CSV_ROOM=" + std::to_string(room)}));
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.output.find("\r\nDisk full in module FAPR610B at address "), std::string::npos)
      << run.output;
  EXPECT_NE(run.errors.find("out.csv"), std::string::npos) << run.errors;
  const std::string report = ReadFile(board.bbs / "out.csv");
  EXPECT_EQ(report, full.substr(0, room - 10)) << report;
}

TEST(ReportRunTest, ARunCutShortLeavesTheRowsDoneSoFar) {
  AreaBoard board;
  MakeReportBoard(board);
  // ESC at the third file's poll: two files done.
  const ProgramRun run = board.Run({"--report=out.csv", "--dry-run"}, "xxx\x1b");
  EXPECT_EQ(run.exitCode, 0);
  const std::string report = ReadFile(board.bbs / "out.csv");
  ASSERT_TRUE(report.starts_with(kReportHeader)) << report;
  std::size_t rows = 0;
  for (std::size_t at = report.find("\r\n"); at != std::string::npos;
       at = report.find("\r\n", at + 2)) {
    ++rows;
  }
  EXPECT_EQ(rows, 1u + 2u) << report;
  EXPECT_NE(report.find(",2,C:\\FILES\\UTILS\\GONE.ZIP,missing,"), std::string::npos) << report;
  // A dry run writes the report and nothing else.
  EXPECT_EQ(run.errors,
            "faprobe: stopped with ESC after 2 files; the rest were not checked\n"
            "faprobe: dry run: no file was written or created but the report out.csv\n");
}

}  // namespace
}  // namespace faprobe::test
