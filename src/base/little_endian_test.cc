/*
 * Checks that the stores put the lowest byte first at the given offset and that the loads give the
 * value back, negative ones too.
 */
#include "base/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace faprobe {
namespace {

TEST(LittleEndianTest, StoresExactBytesAndLoadsThemBack) {
  std::array<uint8_t, 8> bytes{};
  StoreU32LE(bytes, 1, 0x12345678u);
  EXPECT_EQ(bytes, (std::array<uint8_t, 8>{0x00, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00}));
  EXPECT_EQ(LoadU32LE(bytes, 1), 0x12345678u);

  // -7 is 0xFFFFFFF9 in two's complement, so 0xF9 comes first.
  StoreI32LE(bytes, 4, -7);
  EXPECT_EQ(bytes[4], 0xF9);
  EXPECT_EQ(bytes[5], 0xFF);
  EXPECT_EQ(bytes[6], 0xFF);
  EXPECT_EQ(bytes[7], 0xFF);
  EXPECT_EQ(LoadI32LE(bytes, 4), -7);

  StoreI16LE(bytes, 0, -2);
  EXPECT_EQ(bytes[0], 0xFE);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(LoadI16LE(bytes, 0), -2);
  EXPECT_EQ(LoadU16LE(bytes, 0), 0xFFFEu);
}

}  // namespace
}  // namespace faprobe
