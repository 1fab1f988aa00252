#include "run/shrunk_database.h"

#include <gtest/gtest.h>

namespace faprobe {
namespace {

TEST(ShrunkDatabaseTest, LineNamesTheDatabaseWithBothLengthsAndNoControlBytes) {
  EXPECT_EQ(ShrunkDatabaseLine("C:\\DATA\\MAIN    .dat", 11640, 5820),
            "faprobe: C:\\DATA\\MAIN    .dat: cut short during the scan, from 11640 to 5820 "
            "bytes; the area ends at the new end\n");
  // An escape sequence, a NUL and a code page 437 byte from a board's field.
  EXPECT_EQ(ShrunkDatabaseLine(std::string("\x1b[2J\0\x82.dat", 10), 6000000000, 0),
            "faprobe: \\x1B[2J\\x00\\x82.dat: cut short during the scan, from 6000000000 to 0 "
            "bytes; the area ends at the new end\n");
  // A cut that a write-back grew and that was cut again at the block's edge.
  EXPECT_EQ(ShrunkDatabaseLine("C:\\DATA\\MAIN    .dat", 11640, 4096, true),
            "faprobe: C:\\DATA\\MAIN    .dat: cut short during the scan, from 11640 to 4096 "
            "bytes (the cut, rounded up to the file system's block); the area ends at the new "
            "end\n");
}

}  // namespace
}  // namespace faprobe
