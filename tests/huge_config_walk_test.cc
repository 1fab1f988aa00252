// A huge or sparse DATABASE.CFG or DBGROUP.CFG keeps the run walking
// through records that show nothing for minutes. A terminating signal, and
// ESC on a terminal, still end the run there at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/pty_run.h"

namespace faprobe::test {
namespace {

// 100 million records of zeros, a hole that costs no disk: no area of it
// is chosen and no group of it lists file areas.
constexpr off_t kHugeRecords = 100'000'000;

TEST(HugeConfigWalkTest, ASignalEndsTheWalkOverRecordsThatShowNothing) {
  struct Case {
    const char* name;
    WalkedFile huge;
    std::string outputBeforeWalk;
  };
  const Case cases[] = {
      {"DATABASE.CFG", WalkedFile::kDatabaseCfg, RunStart("A")},
      {"DBGROUP.CFG", WalkedFile::kDbgroupCfg, Banner() + FoundConfigLine("DBGROUP.CFG")},
  };
  for (const Case& c : cases) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(signalNumber));
      Board board;
      MakeWalkBoard(board, kHugeRecords, c.huge);
      SpawnedRun spawned = SpawnFaprobe(board.bbs, {}, "/dev/zero", BoardEnvironment(board),
                                        board.root.path / "errors");
      // The walk takes minutes; a moment in, the run is in it.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ASSERT_EQ(kill(spawned.pid, signalNumber), 0);
      const ProgramRun run = DrainAndWait(spawned, "");
      EXPECT_EQ(run.termSignal, 0);
      EXPECT_EQ(run.exitCode, 128 + signalNumber);
      EXPECT_EQ(run.output, c.outputBeforeWalk);
      EXPECT_NE(ReadFile(board.root.path / "errors").find(" after 0 files"), std::string::npos);
      EXPECT_TRUE(ReadFile(board.bbs / "DATA" / "MAIN.DAT") == FileRecordBytes("A.TXT", 1, 0));
    }
  }
}

// On a terminal ESC is seen during the walk too, as at the scan's polls.
TEST(HugeConfigWalkTest, EscapeOnATerminalEndsTheWalk) {
  for (const WalkedFile huge : {WalkedFile::kDatabaseCfg, WalkedFile::kDbgroupCfg}) {
    SCOPED_TRACE(huge == WalkedFile::kDatabaseCfg ? "DATABASE.CFG" : "DBGROUP.CFG");
    Board board;
    MakeWalkBoard(board, kHugeRecords, huge);
    PtyScript script;
    script.keyAfter = "FAPROBE v";
    script.key = "\x1b";
    const PtyRun run = RunOnPty(board.bbs, {}, BoardEnvironment(board), script, 30);
    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.find("Working on"), std::string::npos);
    EXPECT_TRUE(run.modesGivenBack);
    EXPECT_TRUE(ReadFile(board.bbs / "DATA" / "MAIN.DAT") == FileRecordBytes("A.TXT", 1, 0));
  }
}

}  // namespace
}  // namespace faprobe::test
