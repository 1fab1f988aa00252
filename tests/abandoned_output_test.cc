// Whole runs in which one output is refused, so that the other, whose open
// made its file, is abandoned: that file is removed again, and never a
// file that another program has put under its name meanwhile; a file that
// cannot even be looked at once made is named as left there. The fault
// shim plays the other program and the failing host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/fault_board.h"

namespace faprobe::test {
namespace {

void MakeSmallBoard(AreaBoard& board) {
  board.Write({{'A', "UTILS", "C:\\FILES", "Utilities", {"TOOL.ZIP"}}});
  board.PutDriveCFile("FILES/TOOL.ZIP", "tool");
  // Not an audit: refused, so the report is abandoned.
  WriteFile(board.bbs / "notes.txt", "keep me\r\n");
}

const char* const kRefusedAudit =
    "faprobe: cannot write the audit notes.txt: it is not empty and does not begin with the "
    "audit's header; nothing was read or written\n";

// The name is checked against the open file just before it is removed, so
// a file put there while the descriptor is closed (a close that waits for a
// share) is never the one removed.
TEST(AbandonedOutputTest, AFilePutUnderTheNameWhileTheOutputIsClosedStays) {
  AreaBoard board;
  MakeSmallBoard(board);
  WriteFile(board.bbs / "theirs", "the other program's");
  const ProgramRun run = RunFaprobe(
      board.bbs, {"--report=new.csv", "--audit=notes.txt"}, "/dev/null",
      FaultEnvironment(board, {"FAULT_SHIM_REPLACE_ON_CLOSE=new.csv",
                               "FAULT_SHIM_REPLACE_WITH=" + (board.bbs / "theirs").string()}));
  EXPECT_EQ(run.exitCode, 73);
  EXPECT_EQ(run.errors, kRefusedAudit);
  EXPECT_FALSE(fs::exists(board.bbs / "theirs"));  // the shim put it in place
  EXPECT_EQ(ReadFile(board.bbs / "new.csv"), "the other program's");
}

// A file whose status fails just after its open made it cannot be shown
// to be the one made: it is left, and the line says so.
TEST(AbandonedOutputTest, AMadeFileWhoseStatusFailsIsNamedAsLeftThere) {
  AreaBoard board;
  MakeSmallBoard(board);
  const ProgramRun run = RunFaprobe(board.bbs, {"--report=new.csv"}, "/dev/null",
                                    FaultEnvironment(board, {"FAULT_SHIM_FAIL_FSTAT=new.csv"}));
  EXPECT_EQ(run.exitCode, 73);
  EXPECT_EQ(run.errors,
            "faprobe: cannot write the report new.csv: Input/output error; the empty file new.csv "
            "that this open made is left there; nothing was read or written\n");
  EXPECT_EQ(ReadFile(board.bbs / "new.csv"), "");
}

}  // namespace
}  // namespace faprobe::test
