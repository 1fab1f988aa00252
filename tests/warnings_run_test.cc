// Whole runs that warn on standard error of what was not checked, was
// created or was ignored: each warning's exact line, exit code 0 without
// --strict and 1 with it, and, where the condition changes nothing else,
// the same standard output and the same files as a run without it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/expected_output.h"

namespace faprobe::test {
namespace {

// Tables drive the runs: a WarningCase carries a function that builds a board, the run's arguments
// and input, and the standard error text wanted, and CheckCase turns it into a plain and a
// --strict run, each on a fresh board. The rest of the run's effect is held either to a second run
// without the condition or to an output written out in the case. The shared board functions keep
// area A and its one file. The last test calls Run itself, because a stop with ESC has an exit
// code that CheckCase does not expect.
const Area kOneFileUtilities{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP"}};

constexpr const char* kWarning = "faprobe: warning: ";

// Area A with its one file there: a run with nothing to warn of.
void CleanBoard(AreaBoard& board) {
  board.Write({kOneFileUtilities});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
}

// DATABASE.CFG of the clean board with `last` as its last record.
void WithLastRecord(AreaBoard& board, const std::string& last) {
  // CleanBoard comes first because the next statement replaces the DATABASE.CFG of that board.
  // Area A is repeated as record 1 and is still checked; `last` becomes record 2, the number the
  // expected warnings give.
  CleanBoard(board);
  WriteFile(board.bbs / "DATABASE.CFG",
            DatabaseRecordBytes("UTILS", "C:\\FILES\\UTILS", "Utilities", 'A') + last);
}

// The clean board with no file-area group: the command line or the prompt
// chooses.
void NoGroups(AreaBoard& board) {
  CleanBoard(board);
  // The file is emptied and not removed, since a run without DBGROUP.CFG ends at its error line
  // before any area is chosen.
  WriteFile(board.bbs / "DBGROUP.CFG", "");
}

// The clean board and area B, whose database holds `database` (nullopt:
// there is none).
void WithAreaB(AreaBoard& board, const std::optional<std::string>& database) {
  board.Write({kOneFileUtilities, {'B', "NEW", "C:\\FILES\\NEW", "New uploads", {}}});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  if (database) {
    WriteFile(board.bbs / "DATA" / "NEW.DAT", *database);
  } else {
    fs::remove(board.bbs / "DATA" / "NEW.DAT");
  }
}

std::string UtilitiesScan() {
  return WorkingLine("Utilities") + FoundLine("C:\\FILES\\UTILS\\TOOL.ZIP", std::nullopt, "");
}

// One condition and its expected effect, checked in one of two ways: with makeWithout set, a
// second run gives the expected output and files and `output` is not looked at; with makeWithout
// null, `output` is compared and the files are not.
struct WarningCase {
  const char* name;
  std::function<void(AreaBoard&)> make;
  std::vector<std::string> arguments;
  std::string input;
  // The lines on standard error; the board's drive C: stands for itself.
  std::function<std::string(const AreaBoard&)> errors;
  // The same board and run without the condition, whose standard output
  // and files after the run must be those of the run with it; or, where the
  // condition shows on the screen, the output itself.
  std::function<void(AreaBoard&)> makeWithout;
  std::vector<std::string> argumentsWithout;
  std::string output;
};

// The files a run may write: every file of the board but the
// configuration files, which differ between a board with a condition and
// one without.
std::map<std::string, std::string> WritableFiles(const AreaBoard& board) {
  std::map<std::string, std::string> files = board.Files();
  std::erase_if(files, [](const auto& file) { return file.first.ends_with(".CFG"); });
  return files;
}

// Each pass makes its boards anew, because a run writes to them: a database created empty by the
// first run would no longer be missing in the second, and its warning would change.
void CheckCase(const WarningCase& c) {
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(std::string(c.name) + (strict ? " --strict" : ""));
    AreaBoard board;
    c.make(board);
    std::vector<std::string> arguments = c.arguments;
    // --strict goes in front so that the case's last argument stays last: in the case {"/S"} the
    // warning depends on /S ending the line, and after /E the rest of the line is read as drives.
    if (strict) arguments.insert(arguments.begin(), "--strict");
    const ProgramRun run = board.Run(arguments, c.input);
    const std::string errors = c.errors(board);
    // This groups as (strict && !errors.empty()) ? 1 : 0, so the case of NUL bytes, which expects
    // no warning, wants exit code 0 in both passes.
    EXPECT_EQ(run.exitCode, strict && !errors.empty() ? 1 : 0);
    EXPECT_EQ(run.errors, errors);
    if (c.makeWithout) {
      AreaBoard without;
      c.makeWithout(without);
      std::vector<std::string> argumentsWithout = c.argumentsWithout;
      if (strict) argumentsWithout.insert(argumentsWithout.begin(), "--strict");
      const ProgramRun plain = without.Run(argumentsWithout, c.input);
      EXPECT_EQ(plain.errors, "") << "the run without the condition has nothing to warn of";
      EXPECT_EQ(plain.exitCode, 0);
      EXPECT_EQ(WithElapsedMasked(run.output), WithElapsedMasked(plain.output));
      EXPECT_TRUE(WritableFiles(board) == WritableFiles(without)) << "the files differ";
    } else {
      EXPECT_EQ(WithElapsedMasked(run.output), c.output);
    }
  }
}

TEST(WarningsRunTest, AreasThatAreNeverChecked) {
  const WarningCase cases[] = {
      {"the last record of DATABASE.CFG holds an area",
       [](AreaBoard& board) {
         WithLastRecord(board, DatabaseRecordBytes("LATER", "C:\\FILES\\LATER", "Later", 'A'));
       },
       {},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         return std::string(kWarning) +
                "area A (Later), directory C:\\FILES\\LATER, is record 2 of DATABASE.CFG, its "
                "last, which is never checked; the board needs one more record after it for the "
                "area to be checked\n";
       },
       CleanBoard,
       {},
       ""},
      {"a last record with a title only",
       [](AreaBoard& board) { WithLastRecord(board, DatabaseRecordBytes("", "", "Spare", ' ')); },
       {},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         // The three blanks are the one after "area", the identifier, which is itself a blank, and
         // the one before the parenthesis.
         return std::string(kWarning) +
                "area   (Spare), no directory, is record 2 of DATABASE.CFG, its last, which is "
                "never checked; the board needs one more record after it for the area to be "
                "checked\n";
       },
       CleanBoard,
       {},
       ""},
      {"a last record of NUL bytes holds no area",
       [](AreaBoard& board) { WithLastRecord(board, std::string(131, '\0')); },
       {},
       NoEscapeKeys(),
       [](const AreaBoard&) { return std::string(); },
       nullptr,
       {},
       RunStart("A") + UtilitiesScan() + Summary(1, 1, 1, 0)},
      {"a list in parentheses that the groups override",
       CleanBoard,
       {"(BC)"},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         return std::string(kWarning) +
                "the area list (BC) on the command line is not used: DBGROUP.CFG lists "
                "file-area groups, and they choose the areas A\n";
       },
       CleanBoard,
       {},
       ""},
      {"a chosen identifier on the command line that no area has",
       NoGroups,
       {"(aq)"},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         // The list was typed as (aq) and is read in upper case: a chooses area A, and only Q is
         // left without an area, so the run must otherwise equal the one with (a).
         return std::string(kWarning) +
                "no area of DATABASE.CFG has the identifier 'Q', chosen on the command line\n";
       },
       NoGroups,
       {"(a)"},
       ""},
      {"a chosen identifier in the prompt's answer that no area has",
       NoGroups,
       {},
       "AZZ\r" + NoEscapeKeys(),
       [](const AreaBoard&) {
         // Z stands twice in the answer but is named once.
         return std::string(kWarning) +
                "no area of DATABASE.CFG has the identifier 'Z', chosen in the answer to the area "
                "prompt\n";
       },
       nullptr,
       {},
       RunStart("") + PromptLine() + AnswerLine("AZZ") + UtilitiesScan() + Summary(1, 1, 1, 0)},
  };
  for (const WarningCase& c : cases) CheckCase(c);
}

// The numbers in Summary are areas, files processed, found and missing: 2, 1, 1, 0 means that area
// B counts as visited although it gave no file to look up.
TEST(WarningsRunTest, DatabasesCreatedEmptyOrWithoutRecords) {
  const WarningCase cases[] = {
      {"a database that did not exist",
       [](AreaBoard& board) { WithAreaB(board, std::nullopt); },
       {},
       NoEscapeKeys(),
       [](const AreaBoard& board) {
         // The DOS name is the base name padded with blanks to eight characters, NEW and five
         // blanks, while the file on the host has the name without them.
         return std::string(kWarning) +
                "area B (New uploads): its database C:\\BBS\\DATA\\NEW     .dat (host path " +
                (board.bbs / "DATA/NEW.DAT").string() +
                ") did not exist and was created empty; check the data path in SYSPATHS.CFG, "
                "C:\\BBS\\DATA\n";
       },
       nullptr,
       {},
       RunStart("AB") + UtilitiesScan() + WorkingLine("New uploads") + Summary(2, 1, 1, 0)},
      {"a database of less than one record",
       [](AreaBoard& board) { WithAreaB(board, std::string(581, 'r')); },
       {},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         // A record is 582 bytes, so 581 make none. The file was there, hence no host path and no
         // word of creating it.
         return std::string(kWarning) +
                "area B (New uploads): its database C:\\BBS\\DATA\\NEW     .dat holds no record "
                "(581 bytes), so no file of the area was checked\n";
       },
       nullptr,
       {},
       RunStart("AB") + UtilitiesScan() + WorkingLine("New uploads") + Summary(2, 1, 1, 0)},
      {"the data path one directory short: every database created, no file checked",
       [](AreaBoard& board) {
         CleanBoard(board);
         WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS"));
       },
       {},
       NoEscapeKeys(),
       [](const AreaBoard& board) {
         // Two warnings come here, one for the created database and one for the whole run. The
         // cases above lack the second because area A's file was checked.
         return std::string(kWarning) +
                "area A (Utilities): its database C:\\BBS\\UTILS   .dat (host path " +
                (board.bbs / "UTILS.DAT").string() +
                ") did not exist and was created empty; check the data path in SYSPATHS.CFG, "
                "C:\\BBS\n" +
                kWarning +
                "no file was checked: the database of the one chosen area holds no record\n";
       },
       nullptr,
       {},
       RunStart("A") + WorkingLine("Utilities") + Summary(1, 0, 0, 0)},
      {"no area has a chosen identifier",
       [](AreaBoard& board) {
         CleanBoard(board);
         WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'Q'));
       },
       {},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         return std::string(kWarning) +
                "no area of DATABASE.CFG has the identifier 'Q', chosen by the file-area groups "
                "of DBGROUP.CFG\n" +
                kWarning +
                "no file was checked: no area of DATABASE.CFG has one of the chosen identifiers "
                "'Q'\n";
       },
       nullptr,
       {},
       RunStart("Q") + Summary(0, 0, 0, 0)},
      {"an empty answer to the prompt",
       NoGroups,
       {},
       "\r" + NoEscapeKeys(),
       [](const AreaBoard&) {
         return std::string(kWarning) + "no file was checked: no area identifier was chosen\n";
       },
       nullptr,
       {},
       RunStart("") + PromptLine() + AnswerLine("") + Summary(0, 0, 0, 0)},
  };
  for (const WarningCase& c : cases) CheckCase(c);
}

TEST(WarningsRunTest, OptionsThatDoNothing) {
  const WarningCase cases[] = {
      {"/S last on the line",
       CleanBoard,
       {"/S"},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         return std::string(kWarning) +
                "/S ends the command line with no blank after it, so it is not read; give it its "
                "blank, as in faprobe '/S '\n";
       },
       CleanBoard,
       {},
       ""},
      {"/D last on the line, after /S",
       CleanBoard,
       {"/s", "/d"},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         // The arguments are joined with blanks to "/S /D": /S has a blank after it and works,
         // while /D ends the line. The run to compare with therefore has "/S " alone.
         return std::string(kWarning) +
                "/D ends the command line with no blank after it, so it is not read; give it its "
                "blank, as in faprobe '/S /D '\n";
       },
       CleanBoard,
       {"/S "},
       ""},
      {"words that name no option, but not the drives after /E",
       CleanBoard,
       {"/Q", "/x", "/E", "/X"},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         const std::string options =
             " is no option and does nothing; the options are /M, /E, '/S ' and '/D ' (see "
             "faprobe --help)\n";
         // The line reads /Q /X /E /X. The first two are warned of, in upper case however typed;
         // the last /X follows /E and belongs to its drives, so there is no third line.
         return kWarning + std::string("/Q") + options + kWarning + "/X" + options;
       },
       CleanBoard,
       {"/E", "/X"},
       ""},
  };
  for (const WarningCase& c : cases) CheckCase(c);
}

TEST(WarningsRunTest, ACompletedRunWithFilesMissingSaysHowManyAndWhere) {
  const auto make = [](AreaBoard& board) {
    // Three areas share one directory that holds only TOOL.ZIP: A has one file missing of two, B
    // one of two and C none of one. That makes 5 files, 3 found and 2 missing, and the warning
    // counts 2 areas because C has nothing missing.
    board.Write({{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP", "GONE.ZIP"}},
                 {'B', "MORE", "C:\\FILES\\UTILS", "More", {"LOST.ZIP", "TOOL.ZIP"}},
                 {'C', "FINE", "C:\\FILES\\UTILS", "Fine", {"TOOL.ZIP"}}});
    board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  };
  const std::string output =
      RunStart("ABC") + WorkingLine("Utilities") +
      FoundLine("C:\\FILES\\UTILS\\TOOL.ZIP", std::nullopt, "") +
      MissingLine("C:\\FILES\\UTILS\\GONE.ZIP") + WorkingLine("More") +
      MissingLine("C:\\FILES\\UTILS\\LOST.ZIP") +
      FoundLine("C:\\FILES\\UTILS\\TOOL.ZIP", std::nullopt, "") + WorkingLine("Fine") +
      FoundLine("C:\\FILES\\UTILS\\TOOL.ZIP", std::nullopt, "") + Summary(3, 5, 3, 2);
  const WarningCase cases[] = {
      {"without a report",
       make,
       {},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         return std::string(kWarning) +
                "2 of 5 files were missing, in 2 areas; --report=FILE lists them\n";
       },
       nullptr,
       {},
       output},
      {"with a report",
       make,
       {"--report=check.csv"},
       NoEscapeKeys(),
       [](const AreaBoard&) {
         return std::string(kWarning) +
                "2 of 5 files were missing, in 2 areas; the report check.csv lists them\n";
       },
       nullptr,
       {},
       output},
  };
  for (const WarningCase& c : cases) CheckCase(c);
}

// A run stopped early writes the warnings that came up before the stop,
// and --strict still tells the stop apart.
TEST(WarningsRunTest, AStoppedRunKeepsItsWarningsAndItsExitCode) {
  AreaBoard board;
  WithLastRecord(board, DatabaseRecordBytes("LATER", "C:\\FILES\\LATER", "Later", 'A'));
  // The x is taken by the poll after the area's title and ESC by the one before the first lookup,
  // so the run stops with 0 files done.
  const ProgramRun run = board.Run({"--strict", "/X"}, "x\x1b");
  // The stop's 3 wins over the 1 that --strict would give for the two warnings.
  EXPECT_EQ(run.exitCode, 3);
  // The option is warned of first, then the last record; the line of the stop closes the text and
  // is no warning, so it lacks that word.
  EXPECT_EQ(run.errors,
            std::string(kWarning) +
                "/X is no option and does nothing; the options are /M, /E, '/S ' and '/D ' (see "
                "faprobe --help)\n" +
                kWarning +
                "area A (Later), directory C:\\FILES\\LATER, is record 2 of DATABASE.CFG, its "
                "last, which is never checked; the board needs one more record after it for the "
                "area to be checked\n"
                "faprobe: stopped with ESC after 0 files; their records are written, the rest "
                "were not checked\n");
}

}  // namespace
}  // namespace faprobe::test
