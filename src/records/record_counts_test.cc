/*
 * Checks the counts on both sides of record and half-record boundaries, then at lengths too large
 * for 32 bits.
 */
#include "records/record_counts.h"

#include <gtest/gtest.h>

namespace faprobe {
namespace {

TEST(RecordCountsTest, GroupCountRoundsHalfToEven) {
  struct Case {
    int32_t length;
    int32_t count;
  };
  // The exact halves are 64, 192, 320 and 448: quotients 0 and 2 stay, 1 and 3 go up.
  const Case cases[] = {{0, 0},   {63, 0},  {64, 0},  {65, 1},  {127, 1}, {128, 1},
                        {191, 1}, {192, 2}, {193, 2}, {320, 2}, {448, 4}, {449, 4}};
  for (const Case& c : cases) EXPECT_EQ(GroupRecordCount(c.length), c.count) << c.length;
}

TEST(RecordCountsTest, DatabaseAndAreaCountsDropAPartialRecord) {
  EXPECT_EQ(DatabaseRecordCount(0), 0);
  EXPECT_EQ(DatabaseRecordCount(130), 0);
  EXPECT_EQ(DatabaseRecordCount(131), 1);
  EXPECT_EQ(DatabaseRecordCount(400), 3);

  EXPECT_EQ(FileRecordCount(0), 0);
  EXPECT_EQ(FileRecordCount(581), 0);
  EXPECT_EQ(FileRecordCount(582), 1);
  EXPECT_EQ(FileRecordCount(1264), 2);
  // The largest signed 32-bit length leaves 259 bytes over.
  EXPECT_EQ(FileRecordCount(2147483647), 3689834);
  // Lengths of 2 GiB and more count every whole record.
  EXPECT_EQ(FileRecordCount(3000000000), 5154639);
  EXPECT_EQ(FileRecordCount(int64_t{582} * 10000000000 + 581), 10000000000);
  // The int64_t operand makes the product 64-bit; as plain int it would overflow.
  EXPECT_EQ(DatabaseRecordCount(int64_t{131} * 20000000 + 1), 20000000);
  EXPECT_EQ(GroupRecordCount(int64_t{128} * 30000001 + 64), 30000002);
}

}  // namespace
}  // namespace faprobe
