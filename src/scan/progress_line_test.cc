#include "scan/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/run_request.h"
#include "host/signal_notes.h"
#include "scan/run_state.h"
#include "support/fake_host.h"
#include "support/manual_clock.h"

namespace faprobe {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The elapsed time of the progress line is that of the run's clock since
// the scan began: whole seconds, cut, never rounded up.
TEST(ProgressLineTest, TheElapsedTimeIsTheRunsClockSinceTheScanBegan) {
  struct Case {
    std::chrono::nanoseconds before;  // the clock moves on before the scan begins
    std::chrono::nanoseconds during;  // and then while it runs
    std::string elapsed;
  };
  const Case cases[] = {
      {seconds(0), seconds(0), "0 s elapsed"},
      {seconds(0), milliseconds(999), "0 s elapsed"},
      {seconds(0), seconds(7) + milliseconds(999), "7 s elapsed"},
      {seconds(3600), seconds(61), "61 s elapsed"},
  };
  for (const Case& c : cases) {
    test::ManualClock clock;
    test::FakeHost host;
    RunSettings settings;
    settings.clock = &clock;
    const RunRequest asked = RequestFor("", settings);
    const AreaChoice areas;
    clock.Advance(c.before);
    ScanWork scan(host, clock);
    ScanFindings found;
    std::vector<std::string> written;
    NoticeSink notices;
    notices.outlet.write = [&written](const std::string& line) { written.push_back(line); };
    RunState state{asked, areas, scan, found, notices};
    clock.Advance(c.during);

    WriteProgressIfAsked(state);
    EXPECT_TRUE(written.empty()) << "a line that nobody asked for";
    signal_notes::progressRequested = 1;
    WriteProgressIfAsked(state);
    ASSERT_EQ(written.size(), 1u) << c.elapsed;
    EXPECT_EQ(written[0],
              "faprobe: progress: no area checked yet, 0 files done, " + c.elapsed + "\n");
  }
}

}  // namespace
}  // namespace faprobe
