// Whole runs over boards with bad input: configuration files that are
// empty, cut short, oversized or filled with 0x00 or 0xFF; NUL bytes,
// control characters, escape sequences and forbidden characters in paths,
// names and titles; DOS paths of 129 and 130 characters; group and area
// identifiers of every byte value; a DATABASE.CFG of 0, 1 and 2 records.
// Each ends as the rules say: an error report with its message, or the
// quirk that the rules give, and never a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/fault_board.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

const std::string kKeys(4096, 'x');

struct BadBoard : Board {
  fs::path cwd;  // where the configuration files are and the run starts
  BadBoard() {
    MakeBoard(*this);
    cwd = bbs;
    PutFile(driveC / "FILES" / "A.TXT", "present", 0);
  }
  void Put(std::string_view name, std::string_view bytes) const { WriteFile(cwd / name, bytes); }
  // DBGROUP.CFG with file area A, SYSPATHS.CFG naming DATA, and a
  // DATABASE.CFG of `area` and the never-visited last record.
  void Standard(const std::string& area) const {
    Put("DBGROUP.CFG", GroupRecordBytes('F', 'A'));
    Put("SYSPATHS.CFG", SysPathsRecordBytes("DATA"));
    Put("DATABASE.CFG", area + DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'A'));
  }
  ProgramRun Run(const std::vector<std::string>& arguments = {}) const {
    const fs::path input = root.path / "input";
    WriteFile(input, kKeys);
    return RunFaprobe(cwd, arguments, input, BoardEnvironment(*this));
  }
};

std::string Main(std::string_view filePath = "C:\\FILES", std::string_view title = "Main area") {
  return DatabaseRecordBytes("MAIN", filePath, title, 'A');
}

// Two records, A.TXT (present) and B.TXT (missing).
std::string TwoRecords() { return AlternatingRecords(2, 0); }

// A run of area A over `groups` (DBGROUP.CFG) and `sysPaths`
// (SYSPATHS.CFG), MAIN.DAT holding TwoRecords. Checks what every such run
// shows first, up to the area's title, and that the configuration files
// are only read.
ProgramRun RunOverConfiguration(BadBoard& board, const std::string& groups,
                                const std::string& sysPaths, std::string_view foundAreas) {
  board.Put("DBGROUP.CFG", groups);
  board.Put("SYSPATHS.CFG", sysPaths);
  board.Put("DATABASE.CFG", Main() + DatabaseRecordBytes("LAST", "C:\\FILES", "x", 'A'));
  board.Put("DATA/MAIN.DAT", TwoRecords());
  const ProgramRun run = board.Run({"(A)"});
  const std::string head = RunStart(foundAreas) + WorkingLine("Main area");
  EXPECT_EQ(run.output.substr(0, head.size()), head);
  EXPECT_EQ(ReadFile(board.cwd / "DBGROUP.CFG"), groups);
  EXPECT_EQ(ReadFile(board.cwd / "SYSPATHS.CFG"), sysPaths);
  return run;
}

TEST(BadInputTest, GroupFilesEmptyCutShortOversizedOrFilledLetTheRunComplete) {
  struct Case {
    const char* name;
    std::string groups;    // DBGROUP.CFG
    std::string sysPaths;  // SYSPATHS.CFG
    std::string foundAreas;
  };
  const std::string group = GroupRecordBytes('F', 'A');
  const std::string paths = SysPathsRecordBytes("DATA");
  std::string manyGroups;
  for (int n = 0; n < 33000; ++n) manyGroups += GroupRecordBytes('G', 'x');
  manyGroups += GroupRecordBytes('F', 'A');  // record 33,001: past the 16-bit counts
  const std::vector<Case> cases = {
      // No group at all: the command line's (A) decides.
      {"empty groups", "", paths, ""},
      {"groups of 0x00", std::string(1280, '\0'), paths, ""},
      {"groups of 0xFF", std::string(1280, '\xFF'), paths, ""},
      // Record 1 is read even when the count is 0: 64 bytes count as none.
      {"groups cut to 64 bytes", group.substr(0, 64), paths, "A"},
      {"groups cut to 2 bytes", group.substr(0, 2), paths, "A"},
      {"groups of 33,001 records", manyGroups, paths, "A"},
      // Only the first record of the system paths is read.
      {"system paths of ten records", group, paths + std::string(3240, '\xFF'), "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BadBoard board;
    const ProgramRun run = RunOverConfiguration(board, c.groups, c.sysPaths, c.foundAreas);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find(Summary(1, 2, 1, 1).substr(0, 40)), std::string::npos);
    EXPECT_EQ(ReadFile(board.cwd / "DATA" / "MAIN.DAT"), UpdatedByRules(TwoRecords()));
  }
}

TEST(BadInputTest, SystemPathsWithoutAUsableDataPathEndTheRunWithItsReport) {
  struct Case {
    const char* name;
    std::string sysPaths;  // SYSPATHS.CFG
    const char* message;
  };
  const std::string paths = SysPathsRecordBytes("DATA");
  const std::vector<Case> cases = {
      // The data path read as NUL bytes.
      {"empty system paths", "", "Bad file name"},
      {"system paths of 0x00", std::string(360, '\0'), "Bad file name"},
      {"system paths cut inside the data path", paths.substr(0, 290), "Bad file name"},
      // 40 bytes of 0xFF: a good name of a directory that does not exist.
      {"system paths of 0xFF", std::string(360, '\xFF'), "Path not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BadBoard board;
    const ProgramRun run = RunOverConfiguration(board, GroupRecordBytes('F', 'A'), c.sysPaths, "A");
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_TRUE(EndsWithErrorReport(run.output, c.message)) << run.output;
    EXPECT_EQ(ReadFile(board.cwd / "DATA" / "MAIN.DAT"), TwoRecords());
  }
}

TEST(BadInputTest, DatabaseCfgOfZeroOneAndTwoRecordsAndFilledOnes) {
  struct Case {
    const char* name;
    bool present;
    std::string areas;
    int32_t directories;
  };
  const std::string main = Main();
  const std::string last = DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'A');
  const std::vector<Case> cases = {
      {"absent: created empty", false, "", 0},
      {"empty", true, "", 0},
      {"one record", true, main, 0},
      {"one record and 130 bytes", true, main + last.substr(0, 130), 0},
      {"two records", true, main + last, 1},
      {"three records of 0x00", true, std::string(std::size_t{3} * 131, '\0'), 0},
      {"three records of 0xFF", true, std::string(std::size_t{3} * 131, '\xFF'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BadBoard board;
    board.Put("DBGROUP.CFG", GroupRecordBytes('F', 'A'));
    board.Put("SYSPATHS.CFG", SysPathsRecordBytes("DATA"));
    if (c.present) board.Put("DATABASE.CFG", c.areas);
    board.Put("DATA/MAIN.DAT", TwoRecords());
    const ProgramRun run = board.Run();
    EXPECT_EQ(run.exitCode, 0);
    const std::string counted = c.directories == 0 ? Summary(0, 0, 0, 0) : Summary(1, 2, 1, 1);
    EXPECT_EQ(WithElapsedMasked(run.output).substr(run.output.size() - counted.size()), counted);
    EXPECT_EQ(ReadFile(board.cwd / "DATABASE.CFG"), c.areas);
    EXPECT_EQ(ReadFile(board.cwd / "DATA" / "MAIN.DAT"),
              c.directories == 0 ? TwoRecords() : UpdatedByRules(TwoRecords()));
  }
}

TEST(BadInputTest, AreaOfBytes0xFFIsChosenAndItsMissingDatabaseCreated) {
  // The identifier 0xFF is not a letter, so the upper-cased list keeps it.
  BadBoard board;
  board.Put("DBGROUP.CFG", "");
  board.Put("SYSPATHS.CFG", SysPathsRecordBytes("DATA"));
  board.Put("DATABASE.CFG", std::string(std::size_t{2} * 131, '\xFF'));
  fs::create_directories(board.cwd / "DATA");
  const ProgramRun run = board.Run({"(\xFF)"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(WorkingLine(std::string(32, '\xFF'))), std::string::npos);
  EXPECT_EQ(ReadFile(board.cwd / "DATA" / (std::string(8, '\xFF') + ".DAT")), "");
}

TEST(BadInputTest, BadNamesInRecordFilePathsEndTheRunWithBadFileName) {
  // baseName and dataPath end up in the path of a record file: a byte below
  // 0x20, a forbidden character, two dots in a name or a wildcard make it
  // a bad file name.
  std::vector<std::pair<std::string, std::string>> cases;  // baseName, dataPath
  cases.emplace_back(std::string("MA\0N", 4), "DATA");
  cases.emplace_back("MA\tN", "DATA");
  cases.emplace_back("MA\x1b[2J", "DATA");
  cases.emplace_back("MAIN", std::string("DA\0TA", 5));
  cases.emplace_back("MAIN", "DA\x7TA");
  for (const char forbidden : std::string("\"+,:;<=>[]|")) {
    cases.emplace_back(std::string("MA") + forbidden + "N", "DATA");
    cases.emplace_back("MAIN", std::string("DA") + forbidden + "TA");
  }
  cases.emplace_back("A.B", "DATA");  // "A.B     .dat": two dots in one name
  cases.emplace_back("MA?N", "DATA");
  cases.emplace_back("MA*", "DATA");
  cases.emplace_back("MAIN", "DA..TA");
  for (const auto& [base, dataPath] : cases) {
    SCOPED_TRACE(base + " in " + dataPath);
    BadBoard board;
    board.Put("DBGROUP.CFG", GroupRecordBytes('F', 'A'));
    board.Put("SYSPATHS.CFG", SysPathsRecordBytes(dataPath));
    board.Put("DATABASE.CFG", DatabaseRecordBytes(base, "C:\\FILES", "Main area", 'A') +
                                  DatabaseRecordBytes("LAST", "C:\\FILES", "x", 'A'));
    fs::create_directories(board.cwd / "DATA");
    const ProgramRun run = board.Run();
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_TRUE(EndsWithErrorReport(run.output, "Bad file name")) << run.output;
    EXPECT_NE(run.output.find(WorkingLine("Main area") + ErrorReportStart("Bad file name")),
              std::string::npos);
  }
}

TEST(BadInputTest, OddBytesInLookupPathsAreLookedUpAndShownRaw) {
  // The file name of a record goes to the lookup, never to a record-file
  // open: odd bytes there give a missing file (or the file up to a NUL),
  // and the path is written to redirected output byte for byte.
  struct Case {
    std::string filePath;
    std::string fileName;
    bool found;
  };
  const std::vector<Case> cases = {
      {"C:\\FILES", std::string("A.TXT\0XY", 8), true},  // looked up to its NUL
      {"C:\\FILES", "A\x01.TXT", false},
      {"C:\\FILES", "\x1b[2J\x1b[H", false},
      {"C:\\FILES", "A+B;C.TXT", false},
      {"C:\\FILES", "", false},  // the directory itself: not an ordinary file
      {"C:\\FI\x1b]0;X\x07", "A.TXT", false},
      {"C:\\FILES\\..\\FILES\\.", "A.TXT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filePath + "\\" + c.fileName);
    BadBoard board;
    board.Standard(Main(c.filePath));
    const std::string record = FileRecordBytes(c.fileName, 0, 1);
    board.Put("DATA/MAIN.DAT", record);
    const ProgramRun run = board.Run();
    EXPECT_EQ(run.exitCode, 0);
    const std::string path = c.filePath + "\\" + c.fileName;
    const std::string line = c.found ? FoundLine(path, std::nullopt, "") : MissingLine(path);
    EXPECT_NE(run.output.find(WorkingLine("Main area") + line), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(board.cwd / "DATA" / "MAIN.DAT"), AfterRule(record, c.found));
  }
}

TEST(BadInputTest, TitlesWithEscapeSequencesReachRedirectedOutputRaw) {
  const std::string title =
      "\x1b[2J\x1b[31mRed\x1b]0;pwned\x07\x9b"
      "1m\r\nX";
  BadBoard board;
  board.Standard(Main("C:\\FILES", title));
  board.Put("DATA/MAIN.DAT", TwoRecords());
  const ProgramRun run = board.Run();
  EXPECT_EQ(run.exitCode, 0);
  // Only a CR or LF in the text turns into a line end on redirected output.
  std::string shown = "Working on: " + Padded(title, 32);
  shown.replace(shown.find("\r\n"), 2, "\r\n\r\n");
  EXPECT_NE(run.output.find(shown + "\r\n"), std::string::npos);
}

// The 129-character limit counts the path that the board's file holds, not
// the current directory that a relative data path starts from: a database
// whose full path below the drive's root would be 129 or 130 characters,
// or far more, opens all the same.
TEST(BadInputTest, RelativeDataPathsOpenUnderACurrentDirectoryOfAnyDepth) {
  for (const std::size_t length : {std::size_t{129}, std::size_t{130}, std::size_t{300}}) {
    SCOPED_TRACE(length);
    BadBoard board;
    // C:\BBS, eleven directories of 8 characters and one of the rest, then
    // \DATA\ABCDEFGH.dat: 6 + 99 + (length - 123) + 18 characters.
    board.cwd = board.bbs;
    for (int n = 0; n < 11; ++n) board.cwd /= "DIR" + std::to_string(10000 + n);
    board.cwd /= std::string(length - 124, 'L');
    fs::create_directories(board.cwd);
    board.Put("DBGROUP.CFG", GroupRecordBytes('F', 'A'));
    board.Put("SYSPATHS.CFG", SysPathsRecordBytes("DATA"));
    board.Put("DATABASE.CFG", DatabaseRecordBytes("ABCDEFGH", "C:\\FILES", "Deep area", 'A') +
                                  DatabaseRecordBytes("LAST", "C:\\FILES", "x", 'A'));
    board.Put("DATA/ABCDEFGH.DAT", TwoRecords());
    const ProgramRun run = board.Run();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadFile(board.cwd / "DATA" / "ABCDEFGH.DAT"), UpdatedByRules(TwoRecords()));
  }
}

TEST(BadInputTest, GroupAndAreaIdentifiersOfEveryByteValue) {
  // Every byte is a group identifier; the upper-cased list then holds every
  // byte but the small letters, so of the 256 areas all but the 26 with a
  // small-letter identifier are chosen.
  BadBoard board;
  std::string groups;
  std::string areas;
  for (int id = 0; id < 256; ++id) {
    groups += GroupRecordBytes('F', static_cast<char>(id));
    areas += DatabaseRecordBytes("EMPTY", "C:\\FILES", "Area " + std::to_string(id),
                                 static_cast<char>(id));
  }
  areas += DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'A');
  board.Put("DBGROUP.CFG", groups);
  board.Put("SYSPATHS.CFG", SysPathsRecordBytes("DATA"));
  board.Put("DATABASE.CFG", areas);
  fs::create_directories(board.cwd / "DATA");
  const ProgramRun run = board.Run({"(B)"});
  EXPECT_EQ(run.exitCode, 0);
  for (int id = 0; id < 256; ++id) {
    const bool chosen = id < 'a' || id > 'z';
    EXPECT_EQ(run.output.find(WorkingLine("Area " + std::to_string(id))) != std::string::npos,
              chosen)
        << id;
  }
  EXPECT_NE(WithElapsedMasked(run.output).find(Summary(230, 0, 0, 0)), std::string::npos);
  EXPECT_EQ(ReadFile(board.cwd / "DATA" / "EMPTY.DAT"), "");
}

}  // namespace
}  // namespace faprobe::test
