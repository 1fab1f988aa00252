// SIGUSR1 asks a long run how far it is: one line on standard error with
// the area being checked, the files done and the time since the start, and
// the run goes on to its end as if nothing had come.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/expected_records.h"
#include "support/pty_run.h"

namespace faprobe::test {
namespace {

TEST(ProgressSignalTest, SigusrOneWritesOneProgressLineAndTheRunGoesOn) {
  // The run is held back by its output pipe, which the test reads only as
  // far as the first file line before it sends the signal: the run is then
  // in the middle of the area.
  constexpr int kRecords = 20000;
  Board board;
  const std::string records = MakeBigAreaBoard(board, kRecords);
  const fs::path errors = board.root.path / "errors";
  SpawnedRun spawned =
      SpawnFaprobe(board.bbs, {"--strict"}, "/dev/zero", BoardEnvironment(board), errors);
  std::string output;
  const std::string foundLine = FoundLine("C:\\COMMON\\X.TXT", std::nullopt, "");
  ASSERT_TRUE(ReadUntil(spawned, foundLine, output));
  ASSERT_EQ(kill(spawned.pid, SIGUSR1), 0);
  const ProgramRun run = DrainAndWait(spawned, output);

  // The run completed: no signal ended it, --strict finds nothing amiss.
  EXPECT_EQ(run.termSignal, 0);
  EXPECT_EQ(run.exitCode, 0);
  std::string expected = RunStart("A") + WorkingLine("Big area");
  for (int i = 0; i < kRecords; ++i) expected += foundLine;
  EXPECT_TRUE(WithElapsedMasked(run.output) == expected + Summary(1, kRecords, kRecords, 0))
      << "standard output is not that of a run without the signal";
  std::string updated;
  for (int i = 0; i < kRecords; ++i) {
    updated += AfterFound(records.substr(static_cast<std::size_t>(i) * 582, 582), std::nullopt,
                          std::nullopt);
  }
  EXPECT_TRUE(ReadFile(board.bbs / "DATA" / "BIG.DAT") == updated) << "records differ";

  const std::string progress = ReadFile(errors);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(progress, match,
                               std::regex("faprobe: progress: checking area A \\(Big area\\), "
                                          "([0-9]+) files? done, ([0-9]+) s elapsed\n")))
      << progress;
  const long done = std::stol(match[1]);
  EXPECT_GE(done, 1);
  EXPECT_LT(done, kRecords) << "the line came when the signal did, not at the end";
  EXPECT_LE(std::stol(match[2]), 60);
}

// On the terminal that shows the screen, the progress line waits for the
// end of the run. A storm of requests during the scan, each sent once the
// terminal has shown more of the run, leaves one line below the screen,
// not one per record that saw a request.
TEST(ProgressSignalTest, AStormOnTheScreensTerminalHoldsOneLine) {
  Board board;
  MakeBigAreaBoard(board, 20000);
  PtyScript script;
  script.signalAfter = "  Found    ";
  script.signalNumber = SIGUSR1;
  script.signalCount = 1000;
  script.errorsOnTerminal = true;
  const PtyRun run = RunOnPty(board.bbs, {}, BoardEnvironment(board), script, 60);
  EXPECT_EQ(run.termSignal, 0);
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_GE(run.signalsSent, 10) << "no storm: the run ended too soon";
  RecordProperty("requests", std::to_string(run.signalsSent));
  const std::string line = "faprobe: progress: checking area A (Big area), ";
  EXPECT_EQ(CountOf(run.output, line), 1u) << run.signalsSent << " requests";
  const std::size_t summary = run.output.rfind("FAPROBE ran to completion");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_LT(summary, run.output.find(line)) << "the line comes below the screen";
}

}  // namespace
}  // namespace faprobe::test
