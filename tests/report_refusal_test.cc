// Whole runs whose --report=FILE names something that is not the report's
// to replace: a file of the board (an area database too, even one that
// does not exist yet), a link, a file of other data, a FIFO that nobody
// reads, or a refused argument. The run is refused before it starts (exit
// 73, or 64 for the argument, one line on standard error, nothing read or
// written).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/expected_records.h"

namespace faprobe::test {
namespace {

void MakeSmallBoard(AreaBoard& board) {
  board.Write({{'A', "UTILS", "C:\\FILES", "Utilities", {"TOOL.ZIP", "GONE.ZIP"}}});
  board.PutDriveCFile("FILES/TOOL.ZIP", "tool");
}

std::string Refusal(std::string_view path, std::string_view reason) {
  return "faprobe: cannot write the report " + std::string(path) + ": " + std::string(reason) +
         "; nothing was read or written\n";
}

struct RefusedCase {
  const char* name;
  std::function<void(AreaBoard&)> prepare;  // makes what the report names
  std::vector<std::string> arguments;
  int exitCode;
  std::string errors;
};

void Nothing(AreaBoard&) {}

// A refused argument ends the run with 64, a report that may not be
// written with 73; either way before anything is read or written.
TEST(ReportRefusalTest, ABoardFileALinkOtherDataOrARefusedArgumentIsLeftAsItWas) {
  const std::vector<RefusedCase> cases = {
      {"the board's DATABASE.CFG, in a dry run",
       Nothing,
       {"--dry-run", "--report=DATABASE.CFG"},
       73,
       Refusal("DATABASE.CFG", "it is the board's DATABASE.CFG")},
      {"DBGROUP.CFG in another letter case",
       [](AreaBoard& board) { fs::rename(board.bbs / "DBGROUP.CFG", board.bbs / "dbgroup.cfg"); },
       {"--report=dbgroup.cfg"},
       73,
       Refusal("dbgroup.cfg", "it is the board's DBGROUP.CFG")},
      {"a hard link to SYSPATHS.CFG",
       [](AreaBoard& board) {
         fs::create_hard_link(board.bbs / "SYSPATHS.CFG", board.bbs / "paths.csv");
       },
       {"--report=paths.csv"},
       73,
       Refusal("paths.csv", "it is the board's SYSPATHS.CFG")},
      {"an empty board file is the board's all the same",
       [](AreaBoard& board) { WriteFile(board.bbs / "DATABASE.CFG", ""); },
       {"--report=DATABASE.CFG"},
       73,
       Refusal("DATABASE.CFG", "it is the board's DATABASE.CFG")},
      {"an area database",
       Nothing,
       {"--report=DATA/UTILS.DAT"},
       73,
       Refusal("DATA/UTILS.DAT", "it is the board's area database C:\\BBS\\DATA\\UTILS   .dat")},
      {"an empty area database, which the report's header would have made a CSV file",
       [](AreaBoard& board) { WriteFile(board.bbs / "DATA" / "UTILS.DAT", ""); },
       {"--report=DATA/UTILS.DAT"},
       73,
       Refusal("DATA/UTILS.DAT", "it is the board's area database C:\\BBS\\DATA\\UTILS   .dat")},
      {"a hard link to an area database",
       [](AreaBoard& board) {
         fs::create_hard_link(board.bbs / "DATA" / "UTILS.DAT", board.bbs / "utils.csv");
       },
       {"--report=utils.csv"},
       73,
       Refusal("utils.csv", "it is the board's area database C:\\BBS\\DATA\\UTILS   .dat")},
      // Area B's database does not exist; the report would be made under
      // its name, and the scan would reach B with a report long enough to
      // hold a record, which it would write back into the report. The
      // report's open makes the file, finds it to be B's database and
      // removes it again.
      {"the name of an area database that does not exist",
       [](AreaBoard& board) {
         std::vector<std::string> names;
         for (int i = 0; i < 12; ++i) names.push_back("FILE" + std::to_string(i) + ".ZIP");
         board.Write({{'A', "UTILS", "C:\\FILES", "Utilities", names},
                      {'B', "SECOND", "C:\\FILES", "Second", {"TOOL.ZIP"}}});
         board.PutDriveCFile("FILES/FILE1.ZIP", "one");
         fs::remove(board.bbs / "DATA" / "SECOND.DAT");
       },
       {"--report=DATA/SECOND.DAT"},
       73,
       Refusal("DATA/SECOND.DAT", "it is the board's area database C:\\BBS\\DATA\\SECOND  .dat")},
      {"a symbolic link to an area database",
       [](AreaBoard& board) {
         fs::create_symlink(board.bbs / "DATA" / "UTILS.DAT", board.bbs / "out.csv");
       },
       {"--report=out.csv"},
       73,
       Refusal("out.csv",
               "it is a symbolic link, which is not followed (name the file it leads to)")},
      {"a dangling symbolic link, where a file would be made",
       [](AreaBoard& board) { fs::create_symlink(board.root.path / "made", board.bbs / "x.csv"); },
       {"--report=x.csv"},
       73,
       Refusal("x.csv",
               "it is a symbolic link, which is not followed (name the file it leads to)")},
      {"a text that is not a report",
       [](AreaBoard& board) { WriteFile(board.bbs / "notes.txt", "area,title\r\nkeep me\r\n"); },
       {"--report=notes.txt"},
       73,
       Refusal("notes.txt", "it is not empty and does not begin with the report's header")},
      // No DATABASE.CFG yet: the run would make it, so a report made under
      // that name would be read as the board's areas.
      {"a configuration file that the run would make",
       [](AreaBoard& board) { fs::remove(board.bbs / "DATABASE.CFG"); },
       {"--report=database.cfg"},
       73,
       Refusal("database.cfg", "it is the board's DATABASE.CFG")},
      {"a directory that does not exist",
       Nothing,
       {"--report=no/such/dir/out.csv"},
       73,
       Refusal("no/such/dir/out.csv", "No such file or directory")},
      {"a dash",
       Nothing,
       {"--report=-"},
       64,
       "faprobe: --report=- is refused: the report is written to a named file, as in "
       "--report=check.csv (for a pipe, a FIFO made by mkfifo); see faprobe --help\n"},
      {"a second report",
       Nothing,
       {"--report=a.csv", "/M", "--report=b.csv"},
       64,
       "faprobe: one report only: --report=a.csv was given, and then '--report=b.csv'; see "
       "faprobe --help\n"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    AreaBoard board;
    MakeSmallBoard(board);
    c.prepare(board);
    EXPECT_EQ(board.RunRefused(c.arguments, c.exitCode).errors, c.errors);
  }
}

TEST(ReportRefusalTest, AnEarlierReportOrAnEmptyFileIsReplaced) {
  // An earlier report: one as this version writes it, and one of a
  // version before the columns of what changed.
  const std::string earlierHeader =
      "area,title,record,path,outcome,size,modified,host_path,note\r\n";
  for (const std::string& earlier :
       {std::string(),
        std::string(kReportHeader) + "Z,Old,1,C:\\OLD\\A.ZIP,missing,,,,no such file,found,0,\r\n" +
            std::string(5000, 'x'),
        earlierHeader + "Z,Old,1,C:\\OLD\\A.ZIP,missing,,,,no such file\r\n"}) {
    AreaBoard board;
    MakeSmallBoard(board);
    WriteFile(board.bbs / "out.csv", earlier);
    const ProgramRun run = board.Run({"--report=out.csv"}, NoEscapeKeys());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string report = ReadFile(board.bbs / "out.csv");
    EXPECT_TRUE(report.starts_with(kReportHeader)) << report;
    EXPECT_EQ(report.find("Old"), std::string::npos) << report;
    EXPECT_NE(report.find("A,Utilities,2,C:\\FILES\\GONE.ZIP,missing,"), std::string::npos)
        << report;
  }
}

TEST(ReportRefusalTest, AFifoThatNobodyReadsIsRefusedAtOnce) {
  AreaBoard board;
  MakeSmallBoard(board);
  ASSERT_EQ(mkfifo((board.bbs / "pipe.csv").c_str(), 0600), 0);
  const auto before = board.Files();
  // An open that waited for a reader would never end: the test's own
  // timeout kills it, and the exit code shows that.
  const ProgramRun run =
      RunFaprobe(board.bbs, {"--report=pipe.csv"}, "/dev/zero", BoardEnvironment(board), 10);
  EXPECT_EQ(run.exitCode, 73);
  EXPECT_EQ(run.errors, Refusal("pipe.csv", "no program has the FIFO open for reading"));
  EXPECT_EQ(board.Files(), before);
}

}  // namespace
}  // namespace faprobe::test
