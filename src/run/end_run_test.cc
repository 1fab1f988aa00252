#include "run/end_run.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/redirected_console.h"

namespace faprobe {
namespace {

// Each ending with redirected handles (so no key wait): what the last
// screen steps write after what the run wrote, and the exit code. No
// signal is pending in this process.
TEST(EndRunTest, EachEndingHasItsLastStepsAndExitCode) {
  struct Case {
    RunEnding ending;
    std::string written;
    int exitCode;
  };
  const Case cases[] = {
      {EndingOf(RunEndKind::kCompleted), "", 0},
      {EndingOf(RunEndKind::kEscape), "", 0},
      {EndingOf(RunEndKind::kInputEnded), "", 0},
      {ConfigMissingEnding("SYSPATHS.CFG"), "", 0},
      {SignalEnding(15), "", 143},
      {SignalEnding(1), "", 129},
      {EndingOf(RunEndKind::kBreak), "*Break*", 0},
      // --no-input and no areas: what the command line lacks, as a refused
      // argument is.
      {EndingOf(RunEndKind::kAreasNeeded), "", 64},
  };
  for (const Case& c : cases) {
    auto console = test::StartRedirectedConsole("");
    WriteText("shown first", false);
    EXPECT_EQ(EndRun(c.ending), c.exitCode) << static_cast<int>(c.ending.kind);
    EXPECT_EQ(test::RedirectedOutputOf(console), "shown first" + c.written)
        << static_cast<int>(c.ending.kind);
    test::StopRedirectedConsole(console);
  }
  // --strict tells the early endings apart, and leaves 64 as it is.
  EXPECT_EQ(ExitCodeFor(EndingOf(RunEndKind::kAreasNeeded), true, false), 64);
  EXPECT_EQ(ExitCodeFor(EndingOf(RunEndKind::kInputEnded), true, false), 3);
}

TEST(EndRunTest, AFailureEndsWithItsReportAnd255) {
  auto console = test::StartRedirectedConsole("");
  WriteText("Working on: MAIN", true);
  EXPECT_EQ(EndRunOnError(RunError{61, {0x1A2B, 0x3C4D}}), 255);
  EXPECT_EQ(test::RedirectedOutputOf(console),
            "Working on: MAIN\r\n\r\nDisk full in module FAPR610B at address 1A2B:3C4D\r\n");
  test::StopRedirectedConsole(console);
}

}  // namespace
}  // namespace faprobe
