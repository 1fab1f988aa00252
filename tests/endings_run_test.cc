// Whole runs that end in each way a run can end: the line each writes on
// standard error, the exit code with and without --strict, and standard
// output kept byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/expected_output.h"
#include "support/expected_records.h"

namespace faprobe::test {
namespace {

// Each row describes one way for a run to end and is run twice, with and without --strict. The
// rows hold one `errors` and one `output` for both runs, so --strict may change the exit code and
// nothing else.
struct EndingCase {
  const char* name;
  std::function<void(AreaBoard&)> make;
  // The exact bytes given to the program as standard input. Where they end matters as much as what
  // they are, since running out of input is an ending of its own.
  std::string input;
  int exitCode;        // without --strict
  // In the table this is 0 when nothing was missing, 1 when a file was, 2 without DBGROUP.CFG and
  // 3 when the run stopped early. The same endings give 0 without --strict.
  int strictExitCode;  // with --strict
  // What standard error and standard output hold; the board's C:\BBS
  // directory stands for itself in `errors`.
  std::function<std::string(const AreaBoard&)> errors;
  // A function, not a string, so that it can be worked out from the board of the run. The elapsed
  // time must be written in its masked form, because the run's output is masked before the
  // comparison.
  std::function<std::string(const AreaBoard&)> output;
};

TEST(EndingsRunTest, EachEndingWritesItsLineAndItsExitCode) {
  const EndingCase cases[] = {
      {"completed, nothing missing",
       [](AreaBoard& board) {
         board.Write({{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP"}}});
         board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
       },
       NoEscapeKeys(), 0, 0, [](const AreaBoard&) { return std::string(); },
       [](const AreaBoard&) {
         // One area with one file, which is found, gives Summary(1, 1, 1, 0): areas, files, found,
         // missing.
         return RunStart("A") + WorkingLine("Utilities") +
                FoundLine("C:\\FILES\\UTILS\\TOOL.ZIP", std::nullopt, "") + Summary(1, 1, 1, 0);
       }},
      {"completed, a file missing", MakeUtilitiesBoard, NoEscapeKeys(), 0, 1,
       [](const AreaBoard&) {
         return std::string(
             "faprobe: warning: 1 of 2 files was missing, in 1 area; --report=FILE lists it\n");
       },
       [](const AreaBoard&) { return RunStart("A") + UtilitiesScan() + Summary(1, 2, 1, 1); }},
      // Once per area whose directory is not there, so that "every file
      // missing" does not pass for a board in order.
      {"completed, area directories that are not there",
       [](AreaBoard& board) {
         // Area B's directory is absent on a mapped drive, area C's drive has no mapping, and area
         // D has no records. Each takes a different path to its warning.
         board.Write({kUtilities,
                      {'B', "GONE", "C:\\FILES\\GONE", "Gone area", {"A.ZIP", "B.ZIP"}},
                      {'C', "CDROM", "Q:\\CDROM", "CD-ROM", {"DISC.ISO"}},
                      {'D', "EMPTY", "C:\\FILES\\NOTHING", "Nothing", {}}});
         // Listing a file in an area does not put it on the drive, so the one file that is to be
         // found is created here.
         board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
       },
       NoEscapeKeys(), 0, 1,
       [](const AreaBoard& board) {
         // The whole text is compared, so the order counts: the warning for area D comes before
         // those for B and C, although D is scanned last. The total is 1 missing in A, 2 in B and
         // 1 in C, which makes 4 of 5 files in 3 areas; D lists no file and adds nothing.
         return "faprobe: warning: area D (Nothing): its database C:\\BBS\\DATA\\EMPTY   .dat "
                "holds no record (0 bytes), so no file of the area was checked\n"
                "faprobe: warning: area B (Gone area): directory C:\\FILES\\GONE does not exist "
                "(host path " +
                (board.driveC / "FILES/GONE").string() +
                "); its 2 files were counted missing\n"
                "faprobe: warning: area C (CD-ROM): directory Q:\\CDROM lies on drive Q:, which "
                "is not mapped (set FAPROBE_DRIVE_Q); its 1 file was counted missing\n"
                "faprobe: warning: 4 of 5 files were missing, in 3 areas; --report=FILE lists "
                "them\n";
       },
       [](const AreaBoard&) {
         // Area D still gets its working line, with no file lines under it, and still counts as
         // one of the 4 areas in the summary.
         return RunStart("ABCD") + UtilitiesScan() + WorkingLine("Gone area") +
                MissingLine("C:\\FILES\\GONE\\A.ZIP") + MissingLine("C:\\FILES\\GONE\\B.ZIP") +
                WorkingLine("CD-ROM") + MissingLine("Q:\\CDROM\\DISC.ISO") +
                WorkingLine("Nothing") + Summary(4, 5, 1, 4);
       }},
      {"DBGROUP.CFG not found",
       [](AreaBoard& board) {
         MakeUtilitiesBoard(board);
         fs::remove(board.bbs / "DBGROUP.CFG");
       },
       NoEscapeKeys(), 0, 2,
       [](const AreaBoard& board) {
         // The message holds the host directory, which differs from board to board, so it is built
         // from the board.
         return "faprobe: DBGROUP.CFG not found in " + board.bbs.string() +
                "; start faprobe in the board's directory, the one that holds DBGROUP.CFG and "
                "SYSPATHS.CFG\n";
       },
       [](const AreaBoard&) { return Banner() + MissingConfigLine("DBGROUP.CFG"); }},
      {"ESC at the second file", MakeUtilitiesBoard, "xx\x1b", 0, 3,
       [](const AreaBoard&) {
         return std::string(
             "faprobe: stopped with ESC after 1 file; their records are written, the rest were "
             "not checked\n");
       },
       [](const AreaBoard&) {
         // The run stops before the second file, so there is no line for it and no summary. The
         // first file's line stays.
         return RunStart("A") + WorkingLine("Utilities") +
                FoundLine("C:\\FILES\\UTILS\\TOOL.ZIP", std::nullopt, "");
       }},
      {"end of input at a key poll", MakeUtilitiesBoard, "xx", 0, 3,
       [](const AreaBoard&) {
         return std::string(
             "faprobe: standard input ended at a key poll after 1 file, so the run stopped "
             "early; to run without a keyboard, give --no-input (or an endless input, as in "
             "faprobe </dev/zero)\n");
       },
       [](const AreaBoard&) {
         // This is the same output as in the ESC case: the input is the same but for the final ESC
         // byte, so the two endings differ on standard error alone.
         return RunStart("A") + WorkingLine("Utilities") +
                FoundLine("C:\\FILES\\UTILS\\TOOL.ZIP", std::nullopt, "");
       }},
      {"Ctrl+C at the area prompt",
       [](AreaBoard& board) {
         MakeUtilitiesBoard(board);
         WriteFile(board.bbs / "DBGROUP.CFG", "");  // no group: the prompt asks
       },
       "ab\x03", 0, 3,
       [](const AreaBoard&) {
         return std::string(
             "faprobe: stopped with Ctrl+C at the area prompt; no area was checked and nothing "
             "was written\n");
       },
       [](const AreaBoard&) {
         return RunStart("") + PromptLine() + "? *Break*";  // typed text goes out with Enter only
       }},
  };
  for (const EndingCase& c : cases) {
    for (const bool strict : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (strict ? " --strict" : ""));
      // A new board for each run, because a real run writes to the area databases and the second
      // run would otherwise start from changed records.
      AreaBoard board;
      c.make(board);
      std::vector<std::string> arguments;
      if (strict) arguments.push_back("--strict");
      const ProgramRun run = board.Run(arguments, c.input);
      EXPECT_EQ(run.exitCode, strict ? c.strictExitCode : c.exitCode);
      EXPECT_EQ(run.errors, c.errors(board));
      // The elapsed time varies from run to run, so it is masked; the other bytes must match
      // exactly.
      EXPECT_EQ(WithElapsedMasked(run.output), c.output(board));
    }
  }
}

// Errors name the DOS path, the host path it maps to, the drive and its
// variable where the drive is the trouble, the system's text, and for an
// area database the fields of the board's files that built its path.
TEST(EndingsRunTest, ErrorReportsSayWhatTheyConcerned) {
  struct Case {
    const char* name;
    // Written to SYSPATHS.CFG as the data path, so it decides which database path the program
    // tries to open.
    std::string dataPath;
    std::function<void(AreaBoard&)> change;
    std::string message;
    std::function<std::string(const AreaBoard&)> errors;
  };
  const Case cases[] = {
      {"a data directory that does not exist", "C:\\BBS\\NODATA", [](AreaBoard&) {},
       "Path not found",
       [](const AreaBoard& board) {
         // The base name is padded with spaces to 8 characters: 'UTILS' has 5, so 3 spaces stand
         // before ".dat", in the DOS path and the host path alike.
         return "faprobe: Path not found: C:\\BBS\\NODATA\\UTILS   .dat (host path " +
                (board.driveC / "BBS/NODATA/UTILS   .dat").string() +
                "): No such file or directory; the path is SYSPATHS.CFG's data path "
                "'C:\\BBS\\NODATA' with the base name 'UTILS   ' of DATABASE.CFG record 1 "
                "(area A)\n";
       }},
      {"a drive without its variable", "Q:\\DATA", [](AreaBoard&) {}, "Device unavailable",
       [](const AreaBoard&) {
         // An unmapped drive leads to no host directory, so this message has no host path and
         // names the variable to set instead.
         return std::string(
             "faprobe: Device unavailable: Q:\\DATA\\UTILS   .dat; drive Q: is not mapped: set "
             "FAPROBE_DRIVE_Q to its host directory; the path is SYSPATHS.CFG's data path "
             "'Q:\\DATA' with the base name 'UTILS   ' of DATABASE.CFG record 1 (area A)\n");
       }},
      {"a drive whose directory is gone", "D:\\DATA",
       [](AreaBoard& board) { fs::remove_all(board.driveD); }, "Path not found",
       [](const AreaBoard& board) {
         // The drive clause appears here because the mapped directory itself is gone. In the first
         // case drive C: is there and just the folder below it is missing, so the drive is not
         // mentioned.
         return "faprobe: Path not found: D:\\DATA\\UTILS   .dat (host path " +
                (board.driveD / "DATA/UTILS   .dat").string() +
                "): No such file or directory; drive D: is FAPROBE_DRIVE_D=" +
                board.driveD.string() +
                ", which is not a directory; the path is SYSPATHS.CFG's data path 'D:\\DATA' "
                "with the base name 'UTILS   ' of DATABASE.CFG record 1 (area A)\n";
       }},
  };
  for (const Case& c : cases) {
    for (const bool strict : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (strict ? " --strict" : ""));
      AreaBoard board;
      MakeUtilitiesBoard(board);
      // This must follow MakeUtilitiesBoard, so that the case's data path is the one that stays in
      // SYSPATHS.CFG.
      WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes(c.dataPath));
      c.change(board);
      std::vector<std::string> arguments;
      if (strict) arguments.push_back("--strict");
      const ProgramRun run = board.Run(arguments, NoEscapeKeys());
      // An error report ends with 255 in both modes; --strict does not replace it with one of its
      // own codes.
      EXPECT_EQ(run.exitCode, 255);
      EXPECT_EQ(run.errors, c.errors(board));
      const std::string start =
          RunStart("A") + WorkingLine("Utilities") + ErrorReportStart(c.message);
      // Just the start is compared, since the report goes on after the message. Output shorter
      // than `start` fails the comparison, because substr from 0 takes what there is.
      EXPECT_EQ(run.output.substr(0, start.size()), start);
    }
  }
}

// Input that ends at a key poll stops the run early with exit code 0, but at the area prompt there
// is no answer to go on with, so it is an error with 255.
TEST(EndingsRunTest, InputThatEndsBeforeTheAnswerSaysHowToAnswer) {
  AreaBoard board;
  MakeUtilitiesBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", "");      // no group: the prompt asks
  const ProgramRun run = board.Run({}, "AB\n");  // a line feed does not end the answer
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.errors,
            "faprobe: Input past end of file: standard input ended before the answer to the area "
            "prompt; end the answer with a carriage return, or give the areas in parentheses\n");
}

}  // namespace
}  // namespace faprobe::test
