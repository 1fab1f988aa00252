#include "console/time_of_day.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/clock.h"
#include "host/environment.h"
#include "support/host_tree.h"
#include "support/manual_clock.h"

namespace faprobe {
namespace {

TEST(Clock, SecondsSinceMidnight) {
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(0, 1, 0, 50), 60.5f);
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(0, 0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(23, 59, 59, 99), 86399.99f);
  EXPECT_LT(SecondsSinceMidnight(23, 59, 59, 99), 86400.0f);
}

TEST(Clock, TheTimeOfDayIsTheLocalTimeOfTheWallClockToTheHundredth) {
  constexpr int64_t kSecond = 1'000'000'000;
  constexpr int64_t kMoment = 1'000'000'000 * kSecond;  // 2001-09-09 01:46:40 UTC
  struct Case {
    const char* zone;
    int64_t wall;    // nanoseconds since 1970 UTC
    double seconds;  // since local midnight
  };
  const Case cases[] = {
      {"UTC", kMoment, 1 * 3600 + 46 * 60 + 40},
      {"UTC", kMoment + 123'456'789, 1 * 3600 + 46 * 60 + 40.12},  // hundredths cut, not rounded
      {"XST-5:30", kMoment, 7 * 3600 + 16 * 60 + 40},              // east of UTC
      {"EST5", kMoment, 20 * 3600 + 46 * 60 + 40},                 // west: the day before
      {"UTC", 0, 0},
      {"UTC", 86'399 * kSecond + 999'999'999, 86'399.99},
  };
  for (const Case& c : cases) {
    const test::ScopedTimeZone zone(c.zone);
    test::ManualClock clock;
    clock.SetWall(c.wall);
    EXPECT_FLOAT_EQ(TimeOfDaySeconds(clock), static_cast<float>(c.seconds))
        << c.zone << " " << c.wall;
  }
}

// Seconds since local midnight of a time read from the system clock, in a
// zone 5 h 30 min east of UTC, to the hundredth.
double EastZoneSeconds(int64_t nanoseconds) {
  const int64_t local = nanoseconds / 1'000'000'000 + 5 * 3600 + 30 * 60;
  return static_cast<double>(local % 86400) +
         static_cast<double>(nanoseconds % 1'000'000'000 / 10'000'000) / 100.0;
}

TEST(Clock, ClockSecondsIsTheTimeOfDayOfTheHostsWallClock) {
  const char* savedZone = std::getenv("TZ");
  const std::optional<std::string> saved =
      savedZone != nullptr ? std::optional<std::string>(savedZone) : std::nullopt;
  SetEnvironmentValue("TZ", "XST-5:30");
  double before = 0;
  double after = 0;
  float seconds = 0;
  // Around midnight the two readings fall on different days: read again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    before = EastZoneSeconds(WallClockNanoseconds());
    seconds = ClockSeconds();
    after = EastZoneSeconds(WallClockNanoseconds());
    if (before <= after) break;
  }
  SetEnvironmentValue("TZ", saved);
  ASSERT_LE(before, after);
  // A float near 86400 holds a hundredth to within 0.008.
  EXPECT_GE(seconds, before - 0.01);
  EXPECT_LE(seconds, after + 0.01);
}

}  // namespace
}  // namespace faprobe
