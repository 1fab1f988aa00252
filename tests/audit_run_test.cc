// Whole runs with --audit=FILE: the orphans, duplicates and unmatchable
// entries of the checked areas' directories, judged against every record
// by the scan's own lookups, row for row.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/expected_output.h"

namespace faprobe::test {
namespace {

constexpr std::string_view kHeader =
    "kind,area,title,record,directory,host_path,name,size,modified,note\r\n";
constexpr std::string_view kTime = "2001-06-01T12:00:00+00:00";
constexpr std::time_t kFileTime = 991396800;  // 2001-06-01 12:00:00 UTC

// Area A and area B share C:\FILES\SHARED (B spells it in small letters);
// area C has D:\OTHER, where ORIG.ZIP is a hard link of A's LINK.ZIP; D
// lies on a drive that is not mapped, E on a drive that /E excludes.
void MakeAuditBoard(AreaBoard& board) {
  board.Write({{'A',
                "SHAREDA",
                "C:\\FILES\\SHARED",
                "Utils, \"shared\"",
                {"TOOL.ZIP", "readme.txt", "CAF\x82.TXT", "LINK.ZIP"}},
               {'C', "OTHER", "D:\\OTHER", "Other", {"ORIG.ZIP"}},
               {'B', "SHAREDB", "c:\\files\\shared", "More", {"EXTRA.ZIP", "TOOL.ZIP"}},
               {'D', "CDROM", "Q:\\CDROM", "CD-ROM", {"DISC.ISO"}},
               {'E', "ARCHIVE", "E:\\ARCHIVE", "Archive", {"OLD.ZIP"}}});
  const std::string shared = "FILES/SHARED/";
  for (const char* name : {"TOOL.ZIP", "README.TXT", "EXTRA.ZIP"}) {
    board.PutDriveCFile(shared + name, "tool");
  }
  board.PutDriveCFile(shared + "Caf\xC3\xA9.txt", "coffee");
  board.PutDriveCFile(shared + "ORPHAN.ZIP", "left behind");
  board.PutDriveCFile(shared + "R\xC3\xA9sum\xC3\xA9.txt", "cv");
  board.PutDriveCFile(shared + ".hidden", "h");
  board.PutDriveCFile(shared + "Long file name.zip", "long");
  board.PutDriveCFile(shared + "a,b.zip", "comma");
  PutFile(board.driveD / "OTHER" / "ORIG.ZIP", "orig!", kFileTime);
  fs::create_hard_link(board.driveD / "OTHER" / "ORIG.ZIP", board.driveC / shared / "LINK.ZIP");
  const fs::path subdirectory = board.driveC / shared / "SUBDIR";
  fs::create_directories(subdirectory);
  const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, subdirectory.c_str(), times, 0), 0);
}

// The lines of standard error that the audit wrote.
std::string AuditLines(const std::string& errors) {
  std::string lines;
  std::size_t at = 0;
  while (at < errors.size()) {
    std::size_t end = errors.find('\n', at);
    end = end == std::string::npos ? errors.size() : end + 1;
    const std::string_view line(errors.data() + at, end - at);
    if (line.starts_with("faprobe: audit: ")) lines += line;
    at = end;
  }
  return lines;
}

std::string SharedRows(const AreaBoard& board) {
  const std::string dir = (board.driveC / "FILES" / "SHARED").string() + "/";
  const std::string area = "A,\"Utils, \"\"shared\"\"\",,C:\\FILES\\SHARED,";
  const std::string time(kTime);
  return "unmatchable," + area + dir + ".hidden,.hidden,1," + time +
         ",hidden: the name begins with a dot\r\n"
         "unmatchable," +
         area + dir + "Long file name.zip,Long file name.zip,4," + time +
         ",not a DOS name: longer than the 12 characters of a record's file name\r\n"
         "orphan," +
         area + dir + "ORPHAN.ZIP,ORPHAN.ZIP,11," + time +
         ",\"no record of areas A, B names it\"\r\n"
         "orphan," +
         area + dir + "Résumé.txt,Résumé.txt,2," + time +
         ",\"no record of areas A, B names it\"\r\n"
         "unmatchable," +
         area + dir + "SUBDIR,SUBDIR,," + time +
         ",subdirectory\r\n"
         "unmatchable," +
         area + "\"" + dir + "a,b.zip\",\"a,b.zip\",5," + time +
         ",not a DOS name: holds a character DOS names cannot hold\r\n";
}

TEST(AuditRunTest, EveryKindOfFindingRowByRowAsEachDirectoryIsJudged) {
  AreaBoard board;
  MakeAuditBoard(board);
  const std::string time(kTime);
  // The run's own files in an area's directory are no findings there.
  const ProgramRun run = board.Run(
      {"--audit=audit.csv", "--report=../FILES/SHARED/report.csv", "/E", "E"}, NoEscapeKeys());

  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // C's directory is judged after C, the shared one after B, its last
  // area; a duplicate is written as its record is found.
  EXPECT_EQ(std::string(kHeader) + "duplicate,C,Other,1,D:\\OTHER," +
                (board.driveD / "OTHER" / "ORIG.ZIP").string() + ",ORIG.ZIP,5," + time +
                ",same file as area A record 4\r\n"
                "duplicate,B,More,2,c:\\files\\shared," +
                (board.driveC / "FILES" / "SHARED" / "TOOL.ZIP").string() + ",TOOL.ZIP,4," + time +
                ",same file as area A record 1\r\n" + SharedRows(board),
            ReadFile(board.bbs / "audit.csv"));
  EXPECT_EQ(
      "faprobe: audit: not audited: area D (Q:\\CDROM, drive Q: is not mapped); area E "
      "(E:\\ARCHIVE, excluded by /E)\n"
      "faprobe: audit: 2 orphans (13 bytes), 2 duplicates, 4 unmatchable in 2 directories; see "
      "audit.csv\n",
      AuditLines(run.errors));

  // The audit changes nothing else: the same output and files as the run
  // without it.
  AreaBoard plain;
  MakeAuditBoard(plain);
  const ProgramRun plainRun = plain.Run({"/E", "E"}, NoEscapeKeys());
  EXPECT_EQ(WithElapsedMasked(run.output), WithElapsedMasked(plainRun.output));
  std::map<std::string, std::string> files = board.Files();
  files.erase("c/BBS/audit.csv");
  files.erase("c/FILES/SHARED/report.csv");
  EXPECT_EQ(files, plain.Files());
}

TEST(AuditRunTest, ADryRunWithAReportWritesTheSameAuditAndNothingElse) {
  AreaBoard board;
  MakeAuditBoard(board);
  const std::map<std::string, std::string> before = board.Files();
  const ProgramRun run = board.Run(
      {"--dry-run", "--report=report.csv", "--audit=audit.csv", "/E", "E"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string audit = ReadFile(board.bbs / "audit.csv");
  EXPECT_TRUE(audit.ends_with(SharedRows(board))) << audit;
  EXPECT_TRUE(run.errors.ends_with(
      "faprobe: dry run: no file was written or created but the report report.csv and the audit "
      "audit.csv\n"))
      << run.errors;
  std::map<std::string, std::string> after = board.Files();
  after.erase("c/BBS/audit.csv");
  after.erase("c/BBS/report.csv");
  EXPECT_EQ(after, before);
}

TEST(AuditRunTest, EscLeavesTheRowsOfTheDirectoriesJudgedAndSaysTheAuditIsPartial) {
  AreaBoard board;
  MakeAuditBoard(board);
  // Polls: A's title and four files, C's title and file, B's title and
  // first file; ESC at B's second file, before its lookup.
  const ProgramRun run = board.Run({"--audit=audit.csv", "/E", "E"}, "xxxxxxxx\x1b");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(std::string(kHeader) + "duplicate,C,Other,1,D:\\OTHER," +
                (board.driveD / "OTHER" / "ORIG.ZIP").string() + ",ORIG.ZIP,5," +
                std::string(kTime) + ",same file as area A record 4\r\n",
            ReadFile(board.bbs / "audit.csv"));
  EXPECT_TRUE(
      AuditLines(run.errors)
          .ends_with("faprobe: audit: partial, the run ended before every directory was "
                     "judged: 0 orphans (0 bytes), 1 duplicate, 0 unmatchable in 1 directory so "
                     "far; see audit.csv\n"))
      << run.errors;
}

TEST(AuditRunTest, AnErrorEndsTheRunAsWithoutTheAuditWhichSaysItIsPartial) {
  AreaBoard board;
  MakeAuditBoard(board);
  // The data directory is gone: the first area's database cannot be made.
  fs::remove_all(board.bbs / "DATA");
  const ProgramRun run = board.Run({"--audit=audit.csv", "/E", "E"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 255) << run.errors;
  EXPECT_EQ(kHeader, ReadFile(board.bbs / "audit.csv"));
  EXPECT_TRUE(
      AuditLines(run.errors)
          .ends_with("faprobe: audit: partial, the run ended before every directory was "
                     "judged: 0 orphans (0 bytes), 0 duplicates, 0 unmatchable in 0 directories so "
                     "far; see audit.csv\n"))
      << run.errors;
}

TEST(AuditRunTest, ASignalLeavesWholeRowsThatThePartialLineCounts) {
  // Every record names the one file X.TXT: each after the first is a
  // duplicate of record 1, written as it is found.
  Board board;
  MakeBigAreaBoard(board, 20000);
  const fs::path errors = board.root.path / "errors";
  SpawnedRun spawned =
      SpawnFaprobe(board.bbs, {"--audit=audit.csv"}, "/dev/zero", BoardEnvironment(board), errors);
  std::string output;
  ASSERT_TRUE(ReadUntil(spawned, FoundLine("C:\\COMMON\\X.TXT", std::nullopt, ""), output));
  ASSERT_EQ(kill(spawned.pid, SIGTERM), 0);
  const ProgramRun run = DrainAndWait(spawned, output);
  EXPECT_EQ(run.exitCode, 128 + SIGTERM);

  const std::string audit = ReadFile(board.bbs / "audit.csv");
  ASSERT_TRUE(audit.starts_with(kHeader)) << audit;
  const std::string file = (board.driveC / "COMMON" / "X.TXT").string();
  std::string expected(kHeader);
  int64_t rows = 0;
  while (expected.size() < audit.size()) {
    expected += "duplicate,A,Big area," + std::to_string(rows + 2) + ",C:\\COMMON," + file +
                ",X.TXT,1,1970-01-01T00:00:00+00:00,same file as area A record 1\r\n";
    ++rows;
  }
  EXPECT_EQ(audit, expected);
  EXPECT_GE(rows, 1);
  EXPECT_LT(rows, 20000);
  EXPECT_TRUE(AuditLines(ReadFile(errors))
                  .ends_with("faprobe: audit: partial, the run ended before every directory was "
                             "judged: 0 orphans (0 bytes), " +
                             std::to_string(rows) + (rows == 1 ? " duplicate" : " duplicates") +
                             ", 0 unmatchable in 0 directories so far; see audit.csv\n"))
      << ReadFile(errors);
}

// An area that /E excludes is not looked up: a directory it shares with an
// audited area would show its files as orphans, so it is not judged.
TEST(AuditRunTest, ADirectorySharedWithAnExcludedAreaIsNotJudged) {
  AreaBoard board;
  board.Write({{'A', "UPPER", "C:\\FILES", "Upper", {"A.ZIP"}},
               {'B', "LOWER", "c:\\files", "Lower", {"B.ZIP"}},
               {'C', "OTHER", "c:\\other", "Other", {"C.ZIP"}}});
  for (const char* name : {"FILES/A.ZIP", "FILES/B.ZIP", "OTHER/C.ZIP", "OTHER/LEFT.ZIP"}) {
    board.PutDriveCFile(name, "x");
  }
  // The exclusion test looks at the directory's first character as
  // stored, so "/E C" stops only the area whose directory is C:\FILES.
  const ProgramRun run = board.Run({"--audit=audit.csv", "/E", "C"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(std::string(kHeader) + "orphan,C,Other,,c:\\other," +
                (board.driveC / "OTHER" / "LEFT.ZIP").string() + ",LEFT.ZIP,1," +
                std::string(kTime) + ",no record of area C names it\r\n",
            ReadFile(board.bbs / "audit.csv"));
  EXPECT_EQ(
      "faprobe: audit: not audited: area A (C:\\FILES, excluded by /E)\n"
      "faprobe: audit: directory c:\\files not audited: it is also the directory of area A, "
      "which /E excludes\n"
      "faprobe: audit: 1 orphan (1 byte), 0 duplicates, 0 unmatchable in 1 directory; see "
      "audit.csv\n",
      AuditLines(run.errors));
}

// A record's name may lead out of its area's directory: into one still to
// be judged it counts there, into one judged already a line says so.
TEST(AuditRunTest, ANameThatLeadsIntoAnotherAreasDirectoryCountsThereOrIsNoted) {
  AreaBoard board;
  board.Write({{'A', "FIRST", "C:\\A1", "First", {"A.ZIP", "..\\B1\\B.ZIP"}},
               {'B', "SECOND", "C:\\B1", "Second", {"..\\A1\\L.ZIP"}}});
  for (const char* name : {"A1/A.ZIP", "A1/L.ZIP", "B1/B.ZIP"}) board.PutDriveCFile(name, "x");
  const ProgramRun run = board.Run({"--audit=audit.csv"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // B.ZIP was named before its directory was judged: no row. L.ZIP stood
  // as an orphan when its directory was judged, after area A.
  EXPECT_EQ(std::string(kHeader) + "orphan,A,First,,C:\\A1," +
                (board.driveC / "A1" / "L.ZIP").string() + ",L.ZIP,1," + std::string(kTime) +
                ",no record of area A names it\r\n",
            ReadFile(board.bbs / "audit.csv"));
  EXPECT_EQ(
      "faprobe: audit: area B record 1 names L.ZIP in the directory of area A, judged "
      "before; a row may call a file there an orphan that a record names\n"
      "faprobe: audit: 1 orphan (1 byte), 0 duplicates, 0 unmatchable in 2 directories; see "
      "audit.csv\n",
      AuditLines(run.errors));
}

// A record may name a file in a subdirectory of its area's directory (as
// SUB\B.ZIP does), and an area's directory may lie in another's: a
// subdirectory that a record leads into is no finding, and the audit does
// not look into it. One that no record has reached when its directory is
// judged is a row, and a record that reaches it later is noted.
TEST(AuditRunTest, ASubdirectoryThatARecordLeadsIntoIsNoFinding) {
  AreaBoard board;
  board.Write({{'B', "NESTED", "C:\\F\\NEST", "Nested", {"N.ZIP"}},
               {'A', "OUTER", "C:\\F", "Outer", {"A.ZIP", "SUB\\B.ZIP", "DEEP\\X\\C.ZIP"}},
               {'C', "LATER", "C:\\G", "Later", {"..\\F\\T\\Y.ZIP"}}});
  for (const char* name : {"F/NEST/N.ZIP", "F/A.ZIP", "F/SUB/B.ZIP", "F/SUB/LEFT.ZIP",
                           "F/DEEP/X/C.ZIP", "F/T/Y.ZIP", "F/OTHER/O.ZIP"}) {
    board.PutDriveCFile(name, "x");
  }
  fs::create_directories(board.driveC / "G");
  const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
  for (const char* name : {"OTHER", "T"}) {
    ASSERT_EQ(utimensat(AT_FDCWD, (board.driveC / "F" / name).c_str(), times, 0), 0);
  }
  const ProgramRun run = board.Run({"--audit=audit.csv"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string row = "unmatchable,A,Outer,,C:\\F," + (board.driveC / "F").string() + "/";
  EXPECT_EQ(std::string(kHeader) + row + "OTHER,OTHER,," + std::string(kTime) +
                ",subdirectory\r\n" + row + "T,T,," + std::string(kTime) + ",subdirectory\r\n",
            ReadFile(board.bbs / "audit.csv"));
  EXPECT_EQ(
      "faprobe: audit: area C record 1 leads into T in the directory of area A, judged before; a "
      "row may call that subdirectory unmatchable\n"
      "faprobe: audit: 0 orphans (0 bytes), 0 duplicates, 2 unmatchable in 3 directories; see "
      "audit.csv\n",
      AuditLines(run.errors));
}

TEST(AuditRunTest, StrictExitsOneForFindingsAndZeroForACleanBoard) {
  AreaBoard board;
  MakeAuditBoard(board);
  EXPECT_EQ(board.Run({"--audit=audit.csv", "--strict", "/E", "E"}, NoEscapeKeys()).exitCode, 1);

  // Every file named once: nothing to report, and --strict is content.
  AreaBoard clean;
  clean.Write({{'A', "ONE", "C:\\FILES", "One", {"A.ZIP", "b.zip"}}});
  clean.PutDriveCFile("FILES/A.ZIP", "a");
  clean.PutDriveCFile("FILES/B.ZIP", "b");
  const ProgramRun run = clean.Run({"--audit=audit.csv", "--strict"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(kHeader, ReadFile(clean.bbs / "audit.csv"));
  EXPECT_EQ(
      "faprobe: audit: 0 orphans (0 bytes), 0 duplicates, 0 unmatchable in 1 directory; see "
      "audit.csv\n",
      AuditLines(run.errors));
}

TEST(AuditRunTest, AnEarlierAuditIsReplaced) {
  AreaBoard board;
  MakeAuditBoard(board);
  WriteFile(board.bbs / "audit.csv",
            std::string(kHeader) + "orphan,Z,Old,,C:\\OLD,/old,OLD,1,,\r\n");
  const ProgramRun run = board.Run({"--audit=audit.csv", "/E", "E"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string audit = ReadFile(board.bbs / "audit.csv");
  EXPECT_EQ(audit.find("Old"), std::string::npos) << audit;
  EXPECT_TRUE(audit.ends_with(SharedRows(board))) << audit;
}

// The audit's file is opened by the report's rules, with the audit's own
// header; the report and the audit are opened and checked, both of them,
// before either is emptied. What is refused, or two names of one file, is
// left as it was, with its bytes and its time, a file that the run's open
// made is not left behind, and the run never starts.
TEST(AuditRunTest, WhenTheAuditOrTheReportIsRefusedNeitherIsWrittenAndNothingIsRead) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string errors;
  };
  const std::string rest = "; nothing was read or written\n";
  const std::string notAnAudit = "it is not empty and does not begin with the audit's header";
  const std::string needTwo = ": the report and the audit need a file each";
  const Case cases[] = {
      {"the board's DATABASE.CFG",
       {"--dry-run", "--audit=DATABASE.CFG"},
       73,
       "faprobe: cannot write the audit DATABASE.CFG: it is the board's DATABASE.CFG" + rest},
      {"an area database",
       {"--audit=DATA/OTHER.DAT"},
       73,
       "faprobe: cannot write the audit DATA/OTHER.DAT: it is the board's area database "
       "C:\\BBS\\DATA\\OTHER   .dat" +
           rest},
      {"an earlier report",
       {"--audit=old-report.csv"},
       73,
       "faprobe: cannot write the audit old-report.csv: " + notAnAudit + rest},
      {"a dash",
       {"--audit=-"},
       64,
       "faprobe: --audit=- is refused: the audit is written to a named file, as in "
       "--audit=audit.csv (for a pipe, a FIFO made by mkfifo); see faprobe --help\n"},
      {"a second audit",
       {"--audit=a.csv", "--audit=b.csv"},
       64,
       "faprobe: one audit only: --audit=a.csv was given, and then '--audit=b.csv'; see faprobe "
       "--help\n"},
      {"one name for both",
       {"--report=out.csv", "--audit=out.csv"},
       64,
       "faprobe: --report=out.csv and --audit=out.csv name the same file" + needTwo +
           "; see faprobe --help\n"},
      {"two names of a file that the report's open makes",
       {"--report=out.csv", "--audit=./out.csv"},
       73,
       "faprobe: --report=out.csv and --audit=./out.csv are the same file" + needTwo + rest},
      {"a hard link of an earlier report",
       {"--audit=link.csv", "--report=old-report.csv"},
       73,
       "faprobe: --report=old-report.csv and --audit=link.csv are the same file" + needTwo + rest},
      {"a hard link of an earlier audit",
       {"--report=old-audit.csv", "--audit=../BBS/audit-link.csv"},
       73,
       "faprobe: --report=old-audit.csv and --audit=../BBS/audit-link.csv are the same file" +
           needTwo + rest},
      {"an earlier report, and an audit that is an area database",
       {"--report=old-report.csv", "--audit=DATA/OTHER.DAT"},
       73,
       "faprobe: cannot write the audit DATA/OTHER.DAT: it is the board's area database "
       "C:\\BBS\\DATA\\OTHER   .dat" +
           rest},
      {"a new report, and an audit that is DATABASE.CFG",
       {"--dry-run", "--report=new.csv", "--audit=DATABASE.CFG"},
       73,
       "faprobe: cannot write the audit DATABASE.CFG: it is the board's DATABASE.CFG" + rest},
      {"a new report, and an audit in no directory",
       {"--report=new.csv", "--audit=none/audit.csv"},
       73,
       "faprobe: cannot write the audit none/audit.csv: No such file or directory" + rest},
      {"a report that is an area database, and an earlier audit",
       {"--audit=old-audit.csv", "--report=DATA/OTHER.DAT"},
       73,
       "faprobe: cannot write the report DATA/OTHER.DAT: it is the board's area database "
       "C:\\BBS\\DATA\\OTHER   .dat" +
           rest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaBoard board;
    MakeAuditBoard(board);
    PutFile(board.bbs / "old-report.csv",
            "area,title,record,path,outcome,size,modified,host_path,note\r\n"
            "Z,Old,1,C:\\OLD\\A.ZIP,missing,,,,no such file\r\n",
            kFileTime);
    PutFile(board.bbs / "old-audit.csv",
            std::string(kHeader) + "orphan,Z,Old,,C:\\OLD,/old,OLD,1,,\r\n", kFileTime);
    fs::create_hard_link(board.bbs / "old-report.csv", board.bbs / "link.csv");
    fs::create_hard_link(board.bbs / "old-audit.csv", board.bbs / "audit-link.csv");
    EXPECT_EQ(board.RunRefused(c.arguments, c.exitCode).errors, c.errors);
  }
}

}  // namespace
}  // namespace faprobe::test
