#include "console/clock.h"

#include <gtest/gtest.h>

#include "console/console.h"

namespace faprobe {
namespace {

TEST(Clock, SecondsSinceMidnight) {
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(0, 1, 0, 50), 60.5f);
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(0, 0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(23, 59, 59, 99), 86399.99f);
  EXPECT_LT(SecondsSinceMidnight(23, 59, 59, 99), 86400.0f);
}

TEST(Clock, ClockSecondsIsATimeOfDay) {
  const float seconds = ClockSeconds();
  EXPECT_GE(seconds, 0.0f);
  EXPECT_LT(seconds, 86400.0f);
}

}  // namespace
}  // namespace faprobe
