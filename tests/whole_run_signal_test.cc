// A terminating signal ends the run at its next safe point: every record
// shown is written, the rest stay as they were, and the exit status is
// 128 + the signal number.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstddef>
#include <string>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/expected_records.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

TEST(WholeRunSignalTest, TerminatingSignalsEndTheRunAtTheNextSafePoint) {
  // Enough records that the run is still busy when the signal comes: its
  // output pipe fills up while the test does not read it.
  constexpr int kRecords = 20000;
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    Board board;
    const std::string records = MakeBigAreaBoard(board, kRecords);

    // Standard input of NUL bytes: the key polls never see ESC nor an end.
    SpawnedRun spawned = SpawnFaprobe(board.bbs, {}, "/dev/zero", BoardEnvironment(board));
    std::string output;
    const std::string foundLine = FoundLine("C:\\COMMON\\X.TXT", std::nullopt, "");
    ASSERT_TRUE(ReadUntil(spawned, foundLine, output));
    ASSERT_EQ(kill(spawned.pid, signalNumber), 0);
    const ProgramRun run = DrainAndWait(spawned, output);

    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, 128 + signalNumber);
    const std::string head = Banner() + FoundConfigLine("DBGROUP.CFG") + FoundAreasLine("A") +
                             FoundConfigLine("SYSPATHS.CFG") + WorkingLine("Big area");
    ASSERT_EQ(run.output.substr(0, head.size()), head);
    // Nothing but whole found lines after the title: no summary.
    const std::size_t shown = CountOf(run.output, foundLine);
    EXPECT_EQ(run.output.size(), head.size() + shown * foundLine.size());
    EXPECT_GE(shown, 1u);
    EXPECT_LT(shown, static_cast<std::size_t>(kRecords));

    // The records shown are written, the rest as they were.
    EXPECT_EQ(
        CheckDatabaseAgainst(records, EachAfterFound(records),
                             ReadFile(board.bbs / "DATA" / "BIG.DAT"), static_cast<long>(shown)),
        "");
  }
}

}  // namespace
}  // namespace faprobe::test
