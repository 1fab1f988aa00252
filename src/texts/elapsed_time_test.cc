#include "texts/elapsed_time.h"

#include <gtest/gtest.h>

#include "texts/round_half_even.h"

namespace faprobe {
namespace {

TEST(ElapsedTimeTest, WrapsAtMidnight) {
  struct Case {
    int32_t start, end, elapsed;
  };
  const Case cases[] = {
      {100, 100, 0},  {100, 107, 7}, {86390, 10, 20},  // 23:59:50 to 00:00:10
      {86400, 0, 0},   // a start reading of 86399.5 rounds up to 86400
      {10, 9, 86399},  // a run of a day or more shows less than a day
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedSeconds(c.start, c.end), c.elapsed) << c.start << " to " << c.end;
  }
}

TEST(RoundHalfToEvenTest, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    int32_t rounded;
  };
  const Case cases[] = {{0.0, 0},   {0.5, 0},   {1.5, 2},         {2.5, 2},
                        {60.5, 60}, {61.5, 62}, {86399.5, 86400}, {12.49, 12}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfToEven(c.value), c.rounded) << c.value;
}

}  // namespace
}  // namespace faprobe
