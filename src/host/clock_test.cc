/*
 * Checks the host's clocks and its local time against known moments, the standard library's clock
 * and each other. Local time is tried under zones set through TZ, which belongs to the whole
 * process, so each zone lasts only for its own block. The clock tests use bounds rather than exact
 * values, since time passes between two readings.
 */
#include "host/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "host/environment.h"

namespace faprobe {
namespace {

// TZ set for the length of a scope, then as it was.
class ZoneForTest {
 public:
  explicit ZoneForTest(const std::string& zone) {
    // Copied into a string before TZ is changed, because the change may invalidate what getenv
    // returned.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    SetEnvironmentValue("TZ", zone);
  }
  ~ZoneForTest() { SetEnvironmentValue("TZ", saved_); }
  // A copy would restore TZ a second time, perhaps over a zone set since.
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST(HostClockTest, LocalTimeFieldsAndOffset) {
  constexpr int64_t moment = 1'000'000'000;  // 2001-09-09 01:46:40 UTC
  LocalTime local{};
  {
    ZoneForTest zone("UTC");
    ASSERT_TRUE(LocalTimeOf(moment, local));
    EXPECT_EQ(local.year, 2001);
    EXPECT_EQ(local.month, 9);
    EXPECT_EQ(local.day, 9);
    EXPECT_EQ(local.hour, 1);
    EXPECT_EQ(local.minute, 46);
    EXPECT_EQ(local.second, 40);
    EXPECT_EQ(local.utcOffsetSeconds, 0);
  }
  {
    // Five hours west of UTC, and no summer time: the day before.
    ZoneForTest zone("EST5");
    ASSERT_TRUE(LocalTimeOf(moment, local));
    EXPECT_EQ(local.day, 8);
    EXPECT_EQ(local.hour, 20);
    EXPECT_EQ(local.minute, 46);
    // TZ counts hours west as positive, utcOffsetSeconds counts east: EST5 gives -18000, and 01:46
    // becomes 20:46.
    EXPECT_EQ(local.utcOffsetSeconds, -5 * 3600);
  }
  {
    ZoneForTest zone("UTC");
    // Moment 0 is a valid time, not a failure.
    ASSERT_TRUE(LocalTimeOf(0, local));
    EXPECT_EQ(local.year, 1970);
    EXPECT_EQ(local.month, 1);
    EXPECT_EQ(local.day, 1);
  }
}

TEST(HostClockTest, WallClockIsTheSystemClockAndMonotonicGoesForward) {
  const int64_t system = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  EXPECT_LT(std::abs(WallClockNanoseconds() - system), int64_t{5'000'000'000});
  const int64_t fine = MonotonicNanoseconds();
  const int64_t coarse = CoarseMonotonicNanoseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_GE(MonotonicNanoseconds() - fine, int64_t{29'000'000});
  // The coarse clock moves in steps and may lag, so of the 30 ms slept only 10 are demanded.
  EXPECT_GE(CoarseMonotonicNanoseconds() - coarse, int64_t{10'000'000});
}

TEST(HostClockTest, TheHostClockReadsTheHostsClocks) {
  const Clock& clock = HostClock();
  const int64_t before = MonotonicNanoseconds();
  const int64_t monotonic = clock.Monotonic();
  // Lying between two direct readings shows that both count from the same start.
  EXPECT_LE(before, monotonic);
  EXPECT_LE(monotonic, MonotonicNanoseconds());
  const int64_t wallBefore = WallClockNanoseconds();
  const int64_t wall = clock.Wall();
  // The wall clock may be set back between two readings; by a second at
  // most in any test run.
  EXPECT_LT(std::abs(wall - wallBefore), int64_t{1'000'000'000});
  EXPECT_GT(wall, int64_t{1'500'000'000} * 1'000'000'000) << "a time since 2017, not since boot";
}

}  // namespace
}  // namespace faprobe
