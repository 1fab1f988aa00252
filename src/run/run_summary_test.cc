#include "run/run_summary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cli/run_request.h"
#include "run/start_up.h"
#include "support/manual_clock.h"
#include "support/redirected_console.h"
#include "texts/notice_sink.h"

namespace faprobe {
namespace {

// The summary's elapsed time is the run's clock between the start and the
// summary, in whole seconds.
TEST(RunSummaryTest, TheElapsedTimeIsTheRunsClockFromTheStartToTheSummary) {
  test::ManualClock clock;
  RunSettings settings;
  settings.clock = &clock;
  const RunRequest asked = RequestFor("", settings);
  test::RedirectedConsole console = test::StartRedirectedConsole("");
  NoticeSink notices;
  const int32_t startTime = StartUp(asked, notices);
  clock.Advance(std::chrono::seconds(42));
  ShowSummary(asked, RunCounters{}, startTime);
  const std::string output = test::RedirectedOutputOf(console);
  test::StopRedirectedConsole(console);
  EXPECT_NE(output.find("Elapsed Time    42 seconds"), std::string::npos) << output;
}

}  // namespace
}  // namespace faprobe
