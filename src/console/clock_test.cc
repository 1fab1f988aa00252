#include "console/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/clock.h"
#include "host/environment.h"

namespace faprobe {
namespace {

TEST(Clock, SecondsSinceMidnight) {
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(0, 1, 0, 50), 60.5f);
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(0, 0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(23, 59, 59, 99), 86399.99f);
  EXPECT_LT(SecondsSinceMidnight(23, 59, 59, 99), 86400.0f);
}

// Seconds since local midnight of a time read from the system clock, in a
// zone 5 h 30 min east of UTC, to the hundredth.
double EastZoneSeconds(int64_t nanoseconds) {
  const int64_t local = nanoseconds / 1'000'000'000 + 5 * 3600 + 30 * 60;
  return static_cast<double>(local % 86400) +
         static_cast<double>(nanoseconds % 1'000'000'000 / 10'000'000) / 100.0;
}

TEST(Clock, ClockSecondsIsTheLocalTimeOfDayToTheHundredth) {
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
