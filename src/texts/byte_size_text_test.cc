/*
 * Checks ByteSizeText against exact texts at the limits between units, at roundings and at the
 * largest int64_t.
 */
#include "texts/byte_size_text.h"

#include <gtest/gtest.h>

namespace faprobe {
namespace {

// 1048575 bytes round to 1024.0 KiB, so they must move up and show as 1.0 MiB.
TEST(ByteSizeTextTest, BytesThenTheLargestUnitWithOneDecimal) {
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},         {1, "1 byte"},
      {1023, "1023 bytes"},   {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},      {1468006, "1.4 MiB"},
      {1048575, "1.0 MiB"},  // 1023.999 KiB
      {5LL << 30, "5.0 GiB"}, {(1LL << 40) * 3 / 2, "1.5 TiB"},
      {INT64_MAX, "8.0 EiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(ByteSizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace faprobe
