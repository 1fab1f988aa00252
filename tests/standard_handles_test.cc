// Runs that start with standard handles closed, and the configuration
// files, which no run can write: a closed handle is given /dev/null before
// anything is opened, so no configuration file takes its number and no
// banner, prompt or key poll reaches a board's file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/fault_board.h"

namespace faprobe::test {
namespace {

struct ConfigurationBytes {
  std::string groups;
  std::string sysPaths;
  std::string areas;
};

ConfigurationBytes ReadConfiguration(const Board& board) {
  return {ReadFile(board.bbs / "DBGROUP.CFG"), ReadFile(board.bbs / "SYSPATHS.CFG"),
          ReadFile(board.bbs / "DATABASE.CFG")};
}

struct ClosedHandleCase {
  const char* name;
  ClosedHandles closed;
  bool prompted;      // DBGROUP.CFG names no file-area group: the areas come from the prompt
  std::string input;  // standard input, when it is not closed
  int exitCode;
  bool scanned;       // the databases are updated (else left as they were)
  bool summaryShown;  // standard output holds the summary
};

TEST(StandardHandlesTest, ClosedHandlesNeverReachTheBoardsFiles) {
  const std::string keys(4096, '\0');  // key polls that never see ESC
  const std::vector<ClosedHandleCase> cases = {
      {"output closed", {false, true, false}, false, keys, 0, true, false},
      {"output closed, areas typed at the prompt",
       {false, true, false},
       true,
       "AB\r" + keys,
       0,
       true,
       false},
      {"input closed: the end of input at the first poll",
       {true, false, false},
       false,
       "",
       0,
       false,
       false},
      {"input and output closed", {true, true, false}, false, "", 0, false, false},
      {"all three closed", {true, true, true}, false, "", 0, false, false},
      {"error closed", {false, false, true}, false, keys, 0, true, true},
  };
  for (const ClosedHandleCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, 3, 2);
    if (c.prompted) {
      WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('X', 'A'));
    }
    const ConfigurationBytes before = ReadConfiguration(board);
    const fs::path inputPath = board.root.path / "input";
    WriteFile(inputPath, c.input);

    const ProgramRun run = RunFaprobeWithClosedHandles(board.bbs, {"/S /D "}, inputPath,
                                                       BoardEnvironment(board), c.closed);
    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, c.exitCode);

    const ConfigurationBytes after = ReadConfiguration(board);
    EXPECT_TRUE(after.groups == before.groups);
    EXPECT_TRUE(after.sysPaths == before.sysPaths);
    EXPECT_TRUE(after.areas == before.areas);

    const std::string main = ReadFile(MainDatabase(board));
    const std::string second = ReadFile(SecondDatabase(board));
    if (c.scanned) {
      // Every record was processed: the missing ones show the missing rule.
      EXPECT_TRUE(main != board.mainBefore);
      EXPECT_EQ(main.substr(582, 582), board.mainUpdated.substr(582, 582));
      EXPECT_EQ(second.substr(582, 582), board.secondUpdated.substr(582, 582));
    } else {
      EXPECT_TRUE(main == board.mainBefore);
      EXPECT_TRUE(second == board.secondBefore);
    }
    EXPECT_EQ(run.output.find("Processed") != std::string::npos, c.summaryShown);
    if (c.closed.output) {
      EXPECT_EQ(run.output, "");
    }
  }
}

TEST(StandardHandlesTest, ConfigurationFilesAreOpenedWithoutTheRightToWrite) {
  FaultBoard board;
  MakeFaultBoard(board, 3, 2);
  const fs::path log = board.root.path / "opens.log";
  const ProgramRun run = RunFaprobe(
      board.bbs, {}, "/dev/zero", FaultEnvironment(board, {"FAULT_SHIM_OPEN_LOG=" + log.string()}));
  EXPECT_EQ(run.exitCode, 0);
  // The first open is the one the board's lock is taken on.
  EXPECT_EQ(ReadFile(log),
            "DBGROUP.CFG read\nDBGROUP.CFG read\nSYSPATHS.CFG read\nDATABASE.CFG read\n");
}

}  // namespace
}  // namespace faprobe::test
