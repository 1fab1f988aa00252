// Whole runs with --dry-run: the same screen and standard output as the
// run without it, byte for byte, but no file written or created.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/expected_output.h"

namespace faprobe::test {
namespace {

// Area A with a found and a missing file; area B whose database does not
// exist yet (a run creates it).
void MakeBoardWithNewArea(AreaBoard& board) {
  board.Write({{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP", "GONE.ZIP"}},
               {'B', "NEW", "C:\\FILES\\NEW", "New uploads", {}}});
  fs::remove(board.bbs / "DATA" / "NEW.DAT");
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  fs::create_directories(board.driveC / "FILES" / "NEW");
}

// The warnings of both runs: the same, but for what the dry run says of
// the database it does not create.
std::string NewAreaWarnings(const AreaBoard& board, bool dryRun) {
  return "faprobe: warning: area B (New uploads): its database C:\\BBS\\DATA\\NEW     .dat "
         "(host path " +
         (board.bbs / "DATA/NEW.DAT").string() +
         (dryRun ? ") does not exist, so a real run creates it empty"
                 : ") did not exist and was created empty") +
         "; check the data path in SYSPATHS.CFG, C:\\BBS\\DATA\n"
         "faprobe: warning: 1 of 2 files was missing, in 1 area; --report=FILE lists them\n";
}

std::string NoAreaWarnings(const AreaBoard&, bool) {
  return "faprobe: warning: no area of DATABASE.CFG has the identifier 'A', chosen by the "
         "file-area groups of DBGROUP.CFG\n"
         "faprobe: warning: no area of DATABASE.CFG has the identifier 'B', chosen by the "
         "file-area groups of DBGROUP.CFG\n"
         "faprobe: warning: no file was checked: no area of DATABASE.CFG has one of the chosen "
         "identifiers 'AB'\n";
}

TEST(DryRunTest, SameOutputAsTheRealRunAndNoFileWrittenOrCreated) {
  struct Case {
    const char* name;
    void (*make)(AreaBoard&);
    std::vector<std::string> arguments;
    std::string (*warnings)(const AreaBoard&, bool dryRun);
  };
  const Case cases[] = {
      {"a database to update and one to create",
       MakeBoardWithNewArea,
       {"/S", "/D", ""},
       NewAreaWarnings},
      {"DATABASE.CFG missing",
       [](AreaBoard& board) {
         MakeBoardWithNewArea(board);
         fs::remove(board.bbs / "DATABASE.CFG");
       },
       {},
       NoAreaWarnings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaBoard dry;
    AreaBoard real;
    c.make(dry);
    c.make(real);
    const auto before = dry.Files();

    std::vector<std::string> dryArguments{"--dry-run"};
    dryArguments.insert(dryArguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun dryRun = dry.Run(dryArguments, NoEscapeKeys());
    const ProgramRun realRun = real.Run(c.arguments, NoEscapeKeys());

    EXPECT_EQ(dryRun.exitCode, 0);
    EXPECT_EQ(realRun.exitCode, 0);
    EXPECT_EQ(WithElapsedMasked(dryRun.output), WithElapsedMasked(realRun.output));
    EXPECT_EQ(dryRun.errors,
              c.warnings(dry, true) + "faprobe: dry run: no file was written or created\n");
    EXPECT_EQ(realRun.errors, c.warnings(real, false));
    EXPECT_EQ(dry.Files(), before);
    EXPECT_NE(real.Files(), before)
        << "the real run changes the board, so the test shows something";
  }
}

TEST(DryRunTest, EveryEndingAddsThatNothingWasChanged) {
  AreaBoard board;
  MakeBoardWithNewArea(board);
  const auto before = board.Files();
  const ProgramRun run = board.Run({"--dry-run", "--strict"}, "xx\x1b");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.errors,
            "faprobe: stopped with ESC after 1 file; the rest were not checked\n"
            "faprobe: dry run: no file was written or created\n");
  EXPECT_EQ(board.Files(), before);
}

}  // namespace
}  // namespace faprobe::test
