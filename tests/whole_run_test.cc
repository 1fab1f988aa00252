// Whole runs of the faprobe binary on small boards built by the test: each
// run is checked by its redirected output byte for byte, its exit code and
// the bytes of every area database afterwards.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/expected_records.h"

namespace faprobe::test {
namespace {

// Each test fills a BoardRun with configuration files and area databases as raw record bytes, runs
// the binary on it, and compares screen and databases with what the expected-output and record
// helpers put together. The scan polls for keys and stops when its input ends, so Run supplies
// kKeys unless a test gives its own input, which then has to hold any prompt answers first. File
// times come from Utc, which reads its parts as UTC through timegm, so the machine's time zone
// plays no part in them.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  return timegm(&parts);
}

const std::time_t kSomeTime = Utc(2001, 6, 1, 12, 0, 0);
const std::string kKeys = NoEscapeKeys();

// Record n is counted from 0: Rec(x, 1) is bytes 582 to 1163. substr throws if the record would
// start beyond the end and returns a short piece if it is cut off, so n must name a whole record.
std::string Rec(const std::string& bytes, int n) {
  return bytes.substr(static_cast<std::size_t>(n) * 582, 582);
}

// The members change files and not the object, hence const. The constructor leaves DBGROUP.CFG and
// SYSPATHS.CFG out, so a test that omits Groups or SysPaths gets a run that ends at the missing
// file.
struct BoardRun : Board {
  BoardRun() { MakeBoard(*this); }

  fs::path Data() const { return bbs / "DATA"; }
  void Groups(const std::vector<std::string>& records) const {
    WriteFile(bbs / "DBGROUP.CFG", Joined(records));
  }
  void SysPaths(std::string_view dataPath = "C:\\BBS\\DATA") const {
    WriteFile(bbs / "SYSPATHS.CFG", SysPathsRecordBytes(dataPath));
  }
  void Areas(const std::vector<std::string>& records) const {
    WriteFile(bbs / "DATABASE.CFG", Joined(records));
  }
  void Database(std::string_view hostName, std::string_view bytes) const {
    WriteFile(Data() / hostName, bytes);
  }
  std::string Database(std::string_view hostName) const { return ReadFile(Data() / hostName); }
  ProgramRun Run(const std::vector<std::string>& arguments, std::string_view input = kKeys) const {
    return RunFaprobeWithInput(*this, arguments, input);
  }
};

// An area record that is never visited: the last one of DATABASE.CFG.
std::string LastArea(char areaId) {
  // Given an identifier the run chooses, a visit to this area would write its title and so fail
  // the comparison of the output.
  return DatabaseRecordBytes("LAST", "C:\\FILES\\UTILS", "Never visited", areaId);
}

// The group records A, C, D and b come to the areas Ab: the type must be an upper-case F, so f and
// G are passed over. b then chooses the area B, but A does not choose the area a: the group's
// identifier is raised to upper case and the area's is taken as it stands.
TEST(WholeRunTest, GroupsChooseTheAreasAndTheLastRecordIsNeverVisited) {
  BoardRun board;
  board.Groups({GroupRecordBytes('F', 'A'), GroupRecordBytes('f', 'C'), GroupRecordBytes('G', 'D'),
                GroupRecordBytes('F', 'b')});
  board.SysPaths();
  board.Areas({DatabaseRecordBytes("UTILS", "  C:\\FILES\\UTILS ", "Utilities", 'A'),
               DatabaseRecordBytes("OTHER", "C:\\FILES\\UTILS", "Not chosen", 'C'),
               DatabaseRecordBytes("LOWER", "C:\\FILES\\UTILS", "Lower-case id", 'a'),
               DatabaseRecordBytes("BEE", "C:\\Files\\Bee\\", "Bee area", 'B'), LastArea('A')});
  // The host names differ in case from the records, as Editor.Arc from EDITOR.ARC, and are found
  // all the same, while the output keeps the record's spelling.
  PutFile(board.driveC / "FILES" / "UTILS" / "TOOL.ZIP", "tool", kSomeTime);
  PutFile(board.driveC / "FILES" / "UTILS" / "Editor.Arc", "editor", kSomeTime);
  PutFile(board.driveC / "FILES" / "bee" / "README.1ST", "read me", kSomeTime);

  const std::string utils =
      Joined({FileRecordBytes("tool.zip", 0, 1), FileRecordBytes("  EDITOR.ARC", 5, 2),
              FileRecordBytes("GONE.ZIP", -7, 3)}) +
      std::string(100, 'T');  // a partial record, never touched
  const std::string bee = FileRecordBytes("Readme.1st", 1, 4);
  const std::string untouched = FileRecordBytes("tool.zip", 0, 5);
  board.Database("UTILS.DAT", utils);
  board.Database("bee.dat", bee);
  // These areas lie in C:\FILES\UTILS and their record names a file that is there, so a scan of
  // one by mistake would change the output and the database.
  for (const char* name : {"OTHER.DAT", "LOWER.DAT", "LAST.DAT"}) board.Database(name, untouched);

  const ProgramRun run = board.Run({"(C)"});  // the groups win over the command line

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(WithElapsedMasked(run.output),
            RunStart("Ab") + WorkingLine("Utilities") +
                FoundLine("C:\\FILES\\UTILS\\tool.zip", std::nullopt, "") +
                FoundLine("C:\\FILES\\UTILS\\EDITOR.ARC", std::nullopt, "") +
                MissingLine("C:\\FILES\\UTILS\\GONE.ZIP") + WorkingLine("Bee area") +
                FoundLine("C:\\Files\\Bee\\Readme.1st", std::nullopt, "") + Summary(2, 4, 3, 1));
  // The records are taken one by one, since found and missing ones change differently; the 100
  // bytes after the third are no whole record and must come back as they were.
  EXPECT_EQ(board.Database("UTILS.DAT"), AfterFound(Rec(utils, 0), std::nullopt, std::nullopt) +
                                             AfterFound(Rec(utils, 1), std::nullopt, std::nullopt) +
                                             AfterMissing(Rec(utils, 2)) + std::string(100, 'T'));
  EXPECT_EQ(board.Database("bee.dat"), AfterFound(bee, std::nullopt, std::nullopt));
  for (const char* name : {"OTHER.DAT", "LOWER.DAT", "LAST.DAT"}) {
    EXPECT_EQ(board.Database(name), untouched) << name;
  }
  EXPECT_EQ(run.errors,
            "faprobe: warning: the area list (C) on the command line is not used: DBGROUP.CFG "
            "lists file-area groups, and they choose the areas Ab\n"
            "faprobe: warning: area A (Never visited), directory C:\\FILES\\UTILS, is record 5 "
            "of DATABASE.CFG, its last, which is never checked; the board needs one more record "
            "after it for the area to be checked\n"
            "faprobe: warning: 1 of 4 files was missing, in 1 area; --report=FILE lists it\n");
}

TEST(WholeRunTest, CommandLineListWithSizeAndStampFields) {
  BoardRun board;
  board.Groups({});  // empty: record 1 reads as zeros, no file-area group
  board.SysPaths("  C:\\BBS\\DATA\\  ");
  board.Areas({DatabaseRecordBytes("NEW", "C:\\FILES\\NEW", "New uploads", 'F'),
               DatabaseRecordBytes("BACKUP", "D:\\BACKUP", "Backups", 'B'),
               DatabaseRecordBytes("DEEP", "C:\\FILES\\VERY\\DEEP\\FOLDER\\TREE", "Deep", 'L'),
               LastArea('F')});
  // In DOS time stamps seconds count in twos and years begin at 1980: 14:07:32 stays, 23:59:59
  // becomes 23:59:58, and the file of 1975 shows as Tue Jan 01, 1980 00:00:00.
  PutFile(board.driveC / "FILES" / "NEW" / "NEWS.TXT", std::string(1234, 'n'),
          Utc(1994, 3, 15, 14, 7, 32));
  PutFile(board.driveC / "FILES" / "NEW" / "LEAP.DAT", "leap!", Utc(2000, 2, 29, 23, 59, 59));
  PutFile(board.driveC / "FILES" / "NEW" / "OLD.TXT", "", Utc(1975, 1, 1, 0, 0, 0));
  PutFile(board.driveC / "FILES" / "VERY" / "DEEP" / "FOLDER" / "TREE" / "B.TXT", "b", kSomeTime);
  fs::create_directories(board.driveD / "BACKUP");

  const std::string fresh =
      Joined({FileRecordBytes("NEWS.TXT", 3, 1), FileRecordBytes("LEAP.DAT", 0, 2),
              FileRecordBytes("OLD.TXT", 1, 3)});
  const std::string backup = FileRecordBytes("ARCHIVE.ZIP", -1, 4);
  const std::string deep = Joined({FileRecordBytes("B.TXT", 1, 5), FileRecordBytes("A.TXT", 1, 6)});
  board.Database("NEW.DAT", fresh);
  board.Database("BACKUP.DAT", backup);
  board.Database("DEEP.DAT", deep);
  board.Database("LAST.DAT", fresh);

  // Joined with blanks the arguments read /s /d (fbl), so each option has the blank it needs, and
  // the lower-case list chooses F, B and L.
  const ProgramRun run = board.Run({"/s", "/d", "(fbl)"});

  const std::string deepFound = "C:\\FILES\\VERY\\DEEP\\FOLDER\\TREE\\B.TXT";
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(WithElapsedMasked(run.output),
            RunStart("") + WorkingLine("New uploads") +
                FoundLine("C:\\FILES\\NEW\\NEWS.TXT", 1234, "Tue Mar 15, 1994 14:07:32") +
                FoundLine("C:\\FILES\\NEW\\LEAP.DAT", 5, "Tue Feb 29, 2000 23:59:58") +
                FoundLine("C:\\FILES\\NEW\\OLD.TXT", 0, "Tue Jan 01, 1980 00:00:00") +
                WorkingLine("Backups") + MissingLine("D:\\BACKUP\\ARCHIVE.ZIP") +
                // The found line's field cuts this path and its NUL.
                WorkingLine("Deep") + FoundLine(deepFound, 1, "Fri Jun 01, 2001 12:00:00") +
                MissingLine("C:\\FILES\\VERY\\DEEP\\FOLDER\\TREE\\A.TXT") + Summary(3, 6, 4, 2));
  // /S and /D also set what is stored: the found records take the size and stamp shown on the
  // screen.
  EXPECT_EQ(board.Database("NEW.DAT"),
            AfterFound(Rec(fresh, 0), 1234, "Tue Mar 15, 1994 14:07:32") +
                AfterFound(Rec(fresh, 1), 5, "Tue Feb 29, 2000 23:59:58") +
                AfterFound(Rec(fresh, 2), 0, "Tue Jan 01, 1980 00:00:00"));
  EXPECT_EQ(board.Database("BACKUP.DAT"), AfterMissing(backup));  // size and stamp kept
  EXPECT_EQ(board.Database("DEEP.DAT"),
            AfterFound(Rec(deep, 0), 1, "Fri Jun 01, 2001 12:00:00") + AfterMissing(Rec(deep, 1)));
  EXPECT_EQ(board.Database("LAST.DAT"), fresh);
}

// One found file in each of the areas F, G and " " (a blank identifier);
// no file-area group, so the command line or the prompt decides.
TEST(WholeRunTest, CommandLineListOrPromptWhenNoGroupGivesOne) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string dialogue;  // prompt and answers, empty when no prompt is shown
    std::string chosen;    // in the order of DATABASE.CFG
  };
  // The first list in parentheses counts: (F)(G) gives F. Separate arguments are joined with
  // blanks, so ( f g ) also chooses the area whose identifier is a blank. )(F and (G are no
  // complete list and lead to the prompt. There F,G is refused and asked again, while the blanks
  // in "  f g  " choose the blank area and the quotes around g choose nothing.
  const Case cases[] = {
      {{"(F)(G)"}, kKeys, "", "F"},
      {{"(", "f", "g", ")"}, kKeys, "", "FG "},
      {{"()"}, kKeys, "", ""},
      {{")(F"}, "F,G\rfg\r" + kKeys, PromptLine() + RefusedAnswer("F,G") + AnswerLine("fg"), "FG"},
      {{"(G"}, "  f g  \r" + kKeys, PromptLine() + AnswerLine("  f g  "), "FG "},
      {{}, "\"g\"\r" + kKeys, PromptLine() + AnswerLine("\"g\""), "G"},
      {{}, "\r" + kKeys, PromptLine() + AnswerLine(""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, c.input.size() - kKeys.size()));
    BoardRun board;
    // A record of type G is no file-area group, so its identifier F chooses nothing.
    board.Groups({GroupRecordBytes('G', 'F')});
    board.SysPaths();
    board.Areas({DatabaseRecordBytes("F", "C:\\COMMON", "Area F", 'F'),
                 DatabaseRecordBytes("G", "C:\\COMMON", "Area G", 'G'),
                 DatabaseRecordBytes("BLANK", "C:\\COMMON", "Area blank", ' '), LastArea('F')});
    PutFile(board.driveC / "COMMON" / "X.TXT", "x", kSomeTime);
    const std::string record = FileRecordBytes("X.TXT", 0, 1);
    for (const char* name : {"F.DAT", "G.DAT", "BLANK.DAT"}) board.Database(name, record);

    const ProgramRun run = board.Run(c.arguments, c.input);

    std::string scan;
    const std::pair<char, const char*> areas[] = {
        {'F', "F.DAT"}, {'G', "G.DAT"}, {' ', "BLANK.DAT"}};
    for (const auto& [id, database] : areas) {
      const bool chosen = c.chosen.find(id) != std::string::npos;
      if (chosen) {
        scan += WorkingLine(id == ' ' ? "Area blank" : std::string("Area ") + id) +
                FoundLine("C:\\COMMON\\X.TXT", std::nullopt, "");
      }
      EXPECT_EQ(board.Database(database),
                chosen ? AfterFound(record, std::nullopt, std::nullopt) : record)
          << database;
    }
    // Each area holds one record and its file is there, so the areas, the files processed and the
    // files found all equal the number of identifiers chosen: for "FG " it is 3.
    const auto count = static_cast<int32_t>(c.chosen.size());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(WithElapsedMasked(run.output),
              RunStart("") + c.dialogue + scan + Summary(count, count, count, 0));
  }
}

// DBGROUP.CFG's count rounds length / 128 half to even, and record 1 is
// read even when the count is 0. A missing DATABASE.CFG is created empty
// and the scan visits nothing.
TEST(WholeRunTest, GroupCountsByLengthAndAMissingAreaList) {
  // Half a record, which still holds the type F and the identifier Z, so Z in the output tells
  // that the cut-off record was read.
  const std::string part = GroupRecordBytes('F', 'Z').substr(0, 64);
  struct Case {
    std::string groups;
    std::string foundAreas;
  };
  // Halves go to the even number: 64 / 128 = 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and 3.5 gives
  // 4. With 192 bytes the half record is number 2 and is read; with 320 it is number 3, beyond the
  // count, and Z is left out; with 448 it is number 4 and counts again.
  const Case cases[] = {
      {"", ""},
      {part, "Z"},                               // 64 bytes: count 0, record 1 read all the same
      {GroupRecordBytes('G', 'A') + part, "Z"},  // 192 bytes: count 2
      {GroupRecordBytes('F', 'A') + GroupRecordBytes('G', 'B') + part, "A"},  // 320: count 2
      {GroupRecordBytes('F', 'A') + GroupRecordBytes('G', 'B') + GroupRecordBytes('F', 'c') + part,
       "AcZ"},  // 448 bytes: count 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups.size());
    BoardRun board;
    WriteFile(board.bbs / "DBGROUP.CFG", c.groups);
    board.SysPaths();

    // The empty list keeps the area prompt away when no group is found.
    const ProgramRun run = board.Run({"()"});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(WithElapsedMasked(run.output), RunStart(c.foundAreas) + Summary(0, 0, 0, 0));
    // ASSERT ends the test here if the file is not there; file_size would throw.
    ASSERT_TRUE(fs::exists(board.bbs / "DATABASE.CFG"));
    EXPECT_EQ(fs::file_size(board.bbs / "DATABASE.CFG"), 0u);
  }
}

TEST(WholeRunTest, ADatabaseCfgOfOneRecordVisitsNone) {
  BoardRun board;
  board.Groups({GroupRecordBytes('F', 'A')});
  board.SysPaths();
  // The seven bytes after the record make no second one, so ONLY is the last record and is not
  // visited although A is chosen.
  board.Areas({DatabaseRecordBytes("ONLY", "C:\\COMMON", "Only area", 'A') + "partial"});
  const std::string record = FileRecordBytes("X.TXT", 0, 1);
  board.Database("ONLY.DAT", record);

  const ProgramRun run = board.Run({});

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(WithElapsedMasked(run.output), RunStart("A") + Summary(0, 0, 0, 0));
  EXPECT_EQ(board.Database("ONLY.DAT"), record);
}

TEST(WholeRunTest, AMissingConfigurationFileEndsTheRunAfterItsErrorLine) {
  for (const bool groupsPresent : {false, true}) {
    SCOPED_TRACE(groupsPresent);
    BoardRun board;
    // DBGROUP.CFG is read first, so without it the run ends there; with it the run gets on to
    // SYSPATHS.CFG, which this test never writes.
    if (groupsPresent) board.Groups({GroupRecordBytes('F', 'A')});
    board.Areas({DatabaseRecordBytes("AREA", "C:\\COMMON", "Area", 'A'), LastArea('A')});
    PutFile(board.driveC / "COMMON" / "X.TXT", "x", kSomeTime);
    const std::string record = FileRecordBytes("X.TXT", 0, 1);
    board.Database("AREA.DAT", record);

    const ProgramRun run = board.Run({"(A)"});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output,
              Banner() + (groupsPresent ? FoundConfigLine("DBGROUP.CFG") + FoundAreasLine("A") +
                                              MissingConfigLine("SYSPATHS.CFG")
                                        : MissingConfigLine("DBGROUP.CFG")));
    EXPECT_EQ(board.Database("AREA.DAT"), record);
  }
}

TEST(WholeRunTest, EmptyShortAndMissingAreaDatabasesShowOnlyTheirTitle) {
  BoardRun board;
  board.Groups({GroupRecordBytes('F', 'E')});
  board.SysPaths();
  board.Areas({DatabaseRecordBytes("EMPTY", "C:\\COMMON", "Empty", 'E'),
               DatabaseRecordBytes("SHORT", "C:\\COMMON", "Short", 'E'),
               DatabaseRecordBytes("NEWAREA", "C:\\COMMON", "Not there yet", 'E'), LastArea('E')});
  // One byte short of the 582 of a whole record, so no lookup takes place and the bytes stay.
  const std::string shortBytes = FileRecordBytes("X.TXT", 0, 1).substr(0, 581);
  board.Database("EMPTY.DAT", "");
  board.Database("SHORT.DAT", shortBytes);

  const ProgramRun run = board.Run({});

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(WithElapsedMasked(run.output), RunStart("E") + WorkingLine("Empty") +
                                               WorkingLine("Short") + WorkingLine("Not there yet") +
                                               Summary(3, 0, 0, 0));
  EXPECT_EQ(board.Database("EMPTY.DAT"), "");
  EXPECT_EQ(board.Database("SHORT.DAT"), shortBytes);
  // The missing database is created empty under its DOS name.
  EXPECT_EQ(board.Database("NEWAREA.DAT"), "");
}

// The empty last argument of the run leaves a blank at the end of the joined line, which is what
// makes /S count there.
TEST(WholeRunTest, ExcludedDrivesTakeTheWholeRestOfTheLine) {
  BoardRun board;
  board.Groups({GroupRecordBytes('F', 'X')});
  board.SysPaths();
  // D is excluded as an upper-case letter only, so d:\cdrom is scanned; S:\SYSOP is skipped
  // because the S of /S fell into the set. The excluded area with an empty database has no skipped
  // line and adds nothing to the files processed.
  board.Areas({DatabaseRecordBytes("CDROM", "D:\\CDROM", "CD-ROM", 'X'),
               DatabaseRecordBytes("NOWHERE", "", "No directory", 'X'),
               DatabaseRecordBytes("SYSOP", "  S:\\SYSOP", "Sysop", 'X'),
               DatabaseRecordBytes("LOWER", "d:\\cdrom", "Lower-case drive", 'X'),
               DatabaseRecordBytes("EMPTY", "D:\\CDROM", "Excluded but empty", 'X'),
               LastArea('X')});
  // 40000 does not fit a signed 16-bit number, so a size cut to that width would show in the found
  // line.
  PutFile(board.driveD / "CDROM" / "DISC.ISO", std::string(40000, 'i'), kSomeTime);
  const std::string twoRecords =
      Joined({FileRecordBytes("DISC.ISO", 0, 1), FileRecordBytes("MORE.ISO", 0, 2)});
  for (const char* name : {"CDROM.DAT", "NOWHERE.DAT", "SYSOP.DAT", "LOWER.DAT"}) {
    board.Database(name, twoRecords);
  }
  board.Database("EMPTY.DAT", "");

  // commandText "/E D /S ": the excluded set is D, blank, slash and S, and
  // "/S " still sets the size option.
  const ProgramRun run = board.Run({"/e", "d", "/s", ""});

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(WithElapsedMasked(run.output),
            RunStart("X") + WorkingLine("CD-ROM") + SkippedLine("D:\\CDROM") +
                WorkingLine("No directory") + SkippedLine("") + WorkingLine("Sysop") +
                SkippedLine("S:\\SYSOP") + WorkingLine("Lower-case drive") +
                FoundLine("d:\\cdrom\\DISC.ISO", 40000, "") + MissingLine("d:\\cdrom\\MORE.ISO") +
                WorkingLine("Excluded but empty") +
                // processed = found + missing + the three skipped areas
                Summary(5, 5, 1, 1));
  for (const char* name : {"CDROM.DAT", "NOWHERE.DAT", "SYSOP.DAT"}) {
    EXPECT_EQ(board.Database(name), twoRecords) << name;
  }
  EXPECT_EQ(board.Database("LOWER.DAT"),
            AfterFound(Rec(twoRecords, 0), 40000, std::nullopt) + AfterMissing(Rec(twoRecords, 1)));
}

// The key polls: one after each area's title, one before each lookup. ESC
// ends the run at once; so does the end of redirected input.
TEST(WholeRunTest, EscapeOrTheEndOfInputAtAPollEndsTheRun) {
  struct Case {
    std::string input;
    int recordsWritten;  // of area A's three
    bool secondArea;     // the second area's title was written
  };
  // In "ab" and ESC, the a goes to the poll after the title, b to the one before the first lookup,
  // and ESC to the one before the second, so one record is written. In "abcd" and ESC, the a is
  // for the title and b, c and d for the three lookups; ESC then meets the poll after the second
  // title, before any lookup there.
  const Case cases[] = {
      {"\x1B", 0, false},                           // at the first area's poll
      {"", 0, false},                               // input ends at the first poll
      {"ab\x1B", 1, false},                         // before the second lookup; a and b are lost
      {"ab", 1, false},     {"abcd\x1B", 3, true},  // at the second area's poll
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    BoardRun board;
    board.Groups({GroupRecordBytes('F', 'A'), GroupRecordBytes('F', 'B')});
    board.SysPaths();
    board.Areas({DatabaseRecordBytes("AREAA", "C:\\COMMON", "Area A", 'A'),
                 DatabaseRecordBytes("AREAB", "C:\\COMMON", "Area B", 'B'), LastArea('A')});
    PutFile(board.driveC / "COMMON" / "X.TXT", "x", kSomeTime);
    const std::string records =
        Joined({FileRecordBytes("X.TXT", 0, 1), FileRecordBytes("Y.TXT", 0, 2),
                FileRecordBytes("X.TXT", -3, 3)});
    board.Database("AREAA.DAT", records);
    board.Database("AREAB.DAT", records);

    const ProgramRun run = board.Run({}, c.input);

    const std::string lines[] = {FoundLine("C:\\COMMON\\X.TXT", std::nullopt, ""),
                                 MissingLine("C:\\COMMON\\Y.TXT"),
                                 FoundLine("C:\\COMMON\\X.TXT", std::nullopt, "")};
    const std::string after[] = {AfterFound(Rec(records, 0), std::nullopt, std::nullopt),
                                 AfterMissing(Rec(records, 1)),
                                 AfterFound(Rec(records, 2), std::nullopt, std::nullopt)};
    std::string expected = RunStart("AB") + WorkingLine("Area A");
    std::string database;
    // Records the run got to are taken as changed, the others as first written: with
    // recordsWritten 1 the database is after[0] followed by records 1 and 2.
    for (int i = 0; i < 3; ++i) {
      if (i < c.recordsWritten) expected += lines[i];
      database += i < c.recordsWritten ? after[i] : Rec(records, i);
    }
    if (c.secondArea) expected += WorkingLine("Area B");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(board.Database("AREAA.DAT"), database);
    EXPECT_EQ(board.Database("AREAB.DAT"), records);
  }
}

// A failing open ends the run with the error report (exit code 255); the
// records written before stay written.
TEST(WholeRunTest, AMissingDirectoryEndsTheRunWithTheErrorReport) {
  struct Case {
    const char* name;
    std::optional<std::string> sysPaths;  // none: an empty SYSPATHS.CFG
    bool firstAreaScanned;
    const char* message;
  } cases[] = {
      {"missing data directory", SysPathsRecordBytes("C:\\NODATA"), false, "Path not found"},
      {"missing directory in a base name", SysPathsRecordBytes("C:\\BBS\\DATA"), true,
       "Path not found"},
      // Forty NUL bytes of dataPath make the database path a bad name.
      {"empty SYSPATHS.CFG", std::nullopt, false, "Bad file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardRun board;
    board.Groups({GroupRecordBytes('F', 'A')});
    // value_or makes nullopt an empty file, not a missing one; a missing SYSPATHS.CFG would end
    // the run with exit code 0 and its own line.
    WriteFile(board.bbs / "SYSPATHS.CFG", c.sysPaths.value_or(""));
    // The base name NODIR\X puts the second database in a directory that does not exist, so the
    // run fails there only if the first area could be read.
    board.Areas({DatabaseRecordBytes("AREA", "C:\\COMMON", "First", 'A'),
                 DatabaseRecordBytes("NODIR\\X", "C:\\COMMON", "Second", 'A'), LastArea('A')});
    PutFile(board.driveC / "COMMON" / "X.TXT", "x", kSomeTime);
    const std::string record = FileRecordBytes("X.TXT", 0, 1);
    board.Database("AREA.DAT", record);

    const ProgramRun run = board.Run({});

    std::string expected = RunStart("A") + WorkingLine("First");
    if (c.firstAreaScanned) {
      expected += FoundLine("C:\\COMMON\\X.TXT", std::nullopt, "") + WorkingLine("Second");
    }
    expected += ErrorReportStart(c.message);
    EXPECT_EQ(run.exitCode, 255);
    // This has to be ASSERT and not EXPECT: if the output is shorter than expected,
    // substr(expected.size()) below would throw.
    ASSERT_EQ(run.output.substr(0, expected.size()), expected);
    EXPECT_TRUE(IsErrorAddress(run.output.substr(expected.size())))
        << run.output.substr(expected.size());
    EXPECT_EQ(board.Database("AREA.DAT"),
              c.firstAreaScanned ? AfterFound(record, std::nullopt, std::nullopt) : record);
  }
}

}  // namespace
}  // namespace faprobe::test
