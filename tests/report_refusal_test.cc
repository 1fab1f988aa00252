// Whole runs whose --report=FILE names something that is not the report's
// to replace: a file of the board, a link, a file of other data, a FIFO
// that nobody reads. The run is refused before it starts (exit 73, one
// line on standard error, nothing read or written); an area database
// that turns out to be the report ends the run before that area is
// written.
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

constexpr std::string_view kHeader =
    "area,title,record,path,outcome,size,modified,host_path,note,was,stored_size,change\r\n";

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
  std::string errors;
};

TEST(ReportRefusalTest, ABoardFileALinkOrOtherDataIsLeftAsItWas) {
  const std::vector<RefusedCase> cases = {
      {"the board's DATABASE.CFG, in a dry run",
       [](AreaBoard&) {},
       {"--dry-run", "--report=DATABASE.CFG"},
       Refusal("DATABASE.CFG", "it is the board's DATABASE.CFG")},
      {"DBGROUP.CFG in another letter case",
       [](AreaBoard& board) { fs::rename(board.bbs / "DBGROUP.CFG", board.bbs / "dbgroup.cfg"); },
       {"--report=dbgroup.cfg"},
       Refusal("dbgroup.cfg", "it is the board's DBGROUP.CFG")},
      {"a hard link to SYSPATHS.CFG",
       [](AreaBoard& board) {
         fs::create_hard_link(board.bbs / "SYSPATHS.CFG", board.bbs / "paths.csv");
       },
       {"--report=paths.csv"},
       Refusal("paths.csv", "it is the board's SYSPATHS.CFG")},
      {"an empty board file is the board's all the same",
       [](AreaBoard& board) { WriteFile(board.bbs / "DATABASE.CFG", ""); },
       {"--report=DATABASE.CFG"},
       Refusal("DATABASE.CFG", "it is the board's DATABASE.CFG")},
      {"an area database",
       [](AreaBoard&) {},
       {"--report=DATA/UTILS.DAT"},
       Refusal("DATA/UTILS.DAT", "it is the board's area database C:\\BBS\\DATA\\UTILS   .dat")},
      {"an empty area database, which the report's header would have made a CSV file",
       [](AreaBoard& board) { WriteFile(board.bbs / "DATA" / "UTILS.DAT", ""); },
       {"--report=DATA/UTILS.DAT"},
       Refusal("DATA/UTILS.DAT", "it is the board's area database C:\\BBS\\DATA\\UTILS   .dat")},
      {"a hard link to an area database",
       [](AreaBoard& board) {
         fs::create_hard_link(board.bbs / "DATA" / "UTILS.DAT", board.bbs / "utils.csv");
       },
       {"--report=utils.csv"},
       Refusal("utils.csv", "it is the board's area database C:\\BBS\\DATA\\UTILS   .dat")},
      {"a symbolic link to an area database",
       [](AreaBoard& board) {
         fs::create_symlink(board.bbs / "DATA" / "UTILS.DAT", board.bbs / "out.csv");
       },
       {"--report=out.csv"},
       Refusal("out.csv",
               "it is a symbolic link, which is not followed (name the file it leads to)")},
      {"a dangling symbolic link, where a file would be made",
       [](AreaBoard& board) { fs::create_symlink(board.root.path / "made", board.bbs / "x.csv"); },
       {"--report=x.csv"},
       Refusal("x.csv",
               "it is a symbolic link, which is not followed (name the file it leads to)")},
      {"a text that is not a report",
       [](AreaBoard& board) { WriteFile(board.bbs / "notes.txt", "area,title\r\nkeep me\r\n"); },
       {"--report=notes.txt"},
       Refusal("notes.txt", "it is not empty and does not begin with the report's header")},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    AreaBoard board;
    MakeSmallBoard(board);
    c.prepare(board);
    const auto before = board.Files();
    const ProgramRun run = board.Run(c.arguments, NoEscapeKeys());
    EXPECT_EQ(run.exitCode, 73);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(board.Files(), before);
  }
}

TEST(ReportRefusalTest, AReportThatWouldBeAConfigurationFileIsNotLeftBehind) {
  // No DATABASE.CFG yet: the run would make it, so a report made under
  // that name would be read as the board's areas.
  AreaBoard board;
  MakeSmallBoard(board);
  fs::remove(board.bbs / "DATABASE.CFG");
  const auto before = board.Files();
  const ProgramRun run = board.Run({"--report=database.cfg"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 73);
  EXPECT_EQ(run.errors, Refusal("database.cfg", "it is the board's DATABASE.CFG"));
  EXPECT_EQ(board.Files(), before);
}

TEST(ReportRefusalTest, AnEarlierReportOrAnEmptyFileIsReplaced) {
  // An earlier report: one as this version writes it, and one of a
  // version before the columns of what changed.
  const std::string earlierHeader =
      "area,title,record,path,outcome,size,modified,host_path,note,was,stored_size,change\r\n";
  for (const std::string& earlier :
       {std::string(),
        std::string(kHeader) + "Z,Old,1,C:\\OLD\\A.ZIP,missing,,,,no such file,found,0,\r\n" +
            std::string(5000, 'x'),
        earlierHeader + "Z,Old,1,C:\\OLD\\A.ZIP,missing,,,,no such file\r\n"}) {
    AreaBoard board;
    MakeSmallBoard(board);
    WriteFile(board.bbs / "out.csv", earlier);
    const ProgramRun run = board.Run({"--report=out.csv"}, NoEscapeKeys());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string report = ReadFile(board.bbs / "out.csv");
    EXPECT_TRUE(report.starts_with(kHeader)) << report;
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

TEST(ReportRefusalTest, ADashOrASecondReportIsARefusedArgument) {
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const Case cases[] = {
      {{"--report=-"},
       "faprobe: --report=- is refused: the report is written to a named file, as in "
       "--report=check.csv (for a pipe, a FIFO made by mkfifo); see faprobe --help\n"},
      {{"--report=a.csv", "/M", "--report=b.csv"},
       "faprobe: one report only: --report=a.csv was given, and then '--report=b.csv'; see "
       "faprobe --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    AreaBoard board;
    MakeSmallBoard(board);
    const auto before = board.Files();
    const ProgramRun run = board.Run(c.arguments, NoEscapeKeys());
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(board.Files(), before);
  }
}

TEST(ReportRefusalTest, AReportMadeUnderTheNameOfAMissingAreaDatabaseIsRefusedAtOnce) {
  // Area B's database does not exist; the report would be made under its
  // name, and the scan would reach B with a report long enough to hold a
  // record, which it would write back into the report. The report's open
  // makes the file, finds it to be B's database and removes it again.
  AreaBoard board;
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("FILE" + std::to_string(i) + ".ZIP");
  board.Write({{'A', "UTILS", "C:\\FILES", "Utilities", names},
               {'B', "SECOND", "C:\\FILES", "Second", {"TOOL.ZIP"}}});
  board.PutDriveCFile("FILES/FILE1.ZIP", "one");
  fs::remove(board.bbs / "DATA" / "SECOND.DAT");
  const auto before = board.Files();

  const ProgramRun run = board.Run({"--report=DATA/SECOND.DAT"}, NoEscapeKeys());

  EXPECT_EQ(run.exitCode, 73);
  EXPECT_EQ(run.errors, Refusal("DATA/SECOND.DAT",
                                "it is the board's area database C:\\BBS\\DATA\\SECOND  .dat"));
  EXPECT_EQ(board.Files(), before);
  EXPECT_FALSE(fs::exists(board.bbs / "DATA" / "SECOND.DAT"));
}

}  // namespace
}  // namespace faprobe::test
