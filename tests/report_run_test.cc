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

namespace faprobe::test {
namespace {

constexpr std::string_view kHeader =
    "area,title,record,path,outcome,size,modified,host_path,note\r\n";

// Areas with every outcome and every reason the report knows.
void MakeReportBoard(AreaBoard& board) {
  board.Write({{'A',
                "UTILS",
                "C:\\FILES\\UTILS",
                "Caf\x82, \"Tools\" \x1b[2J",
                {"TOOL.ZIP", "GONE.ZIP", "SUBDIR", ".HIDDEN", "CAF\x82.TXT"}},
               {'B', "GONE", "C:\\FILES\\GONE", "Gone", {"A.ZIP"}},
               {'C', "CDROM", "Q:\\CDROM", "CD-ROM", {"DISC.ISO"}},
               {'D', "BACKUP", "D:\\BACKUP", "Backups", {"OLD.ZIP", "OLDER.ZIP"}}});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  board.PutDriveCFile("FILES/UTILS/.hidden", "h");
  board.PutDriveCFile("FILES/UTILS/Caf\xC3\xA9.txt", "coffee");
  fs::create_directories(board.driveC / "FILES" / "UTILS" / "SUBDIR");
}

TEST(ReportRunTest, OneRowPerProcessedRecordWithItsOutcomeAndReason) {
  AreaBoard board;
  MakeReportBoard(board);
  const std::string utils = (board.driveC / "FILES" / "UTILS").string();
  const std::string title = "\"Café, \"\"Tools\"\" \\x1B[2J\"";

  const ProgramRun run = board.Run({"--report=out.csv", "/E", "D"}, NoEscapeKeys());

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(std::string(kHeader) + "A," + title +
                ",1,C:\\FILES\\UTILS\\TOOL.ZIP,found,4,2001-06-01T12:00:00+00:00," + utils +
                "/TOOL.ZIP,\r\n"
                "A," +
                title +
                ",2,C:\\FILES\\UTILS\\GONE.ZIP,missing,,,,no such file\r\n"
                "A," +
                title +
                ",3,C:\\FILES\\UTILS\\SUBDIR,missing,,,,not a regular file\r\n"
                "A," +
                title +
                ",4,C:\\FILES\\UTILS\\.HIDDEN,missing,,,,hidden\r\n"
                "A," +
                title + ",5,C:\\FILES\\UTILS\\CAFé.TXT,found,6,2001-06-01T12:00:00+00:00," + utils +
                "/Café.txt,\r\n"
                "B,Gone,1,C:\\FILES\\GONE\\A.ZIP,missing,,,,no such directory\r\n"
                "C,CD-ROM,1,Q:\\CDROM\\DISC.ISO,missing,,,,no such drive\r\n"
                "D,Backups,1,D:\\BACKUP,skipped,,,,excluded by /E\r\n",
            ReadFile(board.bbs / "out.csv"));
  // The report changes nothing else: the output is that of the same run
  // without it.
  AreaBoard plain;
  MakeReportBoard(plain);
  EXPECT_EQ(WithElapsedMasked(run.output),
            WithElapsedMasked(plain.Run({"/E", "D"}, NoEscapeKeys()).output));
}

TEST(ReportRunTest, ARunCutShortLeavesTheRowsDoneSoFar) {
  AreaBoard board;
  MakeReportBoard(board);
  // ESC at the third file's poll: two files done.
  const ProgramRun run = board.Run({"--report=out.csv", "--dry-run"}, "xxx\x1b");
  EXPECT_EQ(run.exitCode, 0);
  const std::string report = ReadFile(board.bbs / "out.csv");
  ASSERT_TRUE(report.starts_with(kHeader)) << report;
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

TEST(ReportRunTest, AReportThatCannotBeMadeStopsTheRunBeforeItStarts) {
  AreaBoard board;
  MakeReportBoard(board);
  const auto before = board.Files();
  const ProgramRun run = board.Run({"--report=no/such/dir/out.csv"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 73);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "faprobe: cannot write the report no/such/dir/out.csv: No such file or directory; "
            "nothing was read or written\n");
  EXPECT_EQ(board.Files(), before);
}

}  // namespace
}  // namespace faprobe::test
