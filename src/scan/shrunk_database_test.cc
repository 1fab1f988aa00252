/*
 * Compares the whole text of the three line builders with what is expected, using paths, titles
 * and file names that hold bytes unfit for a terminal.
 */
#include "scan/shrunk_database.h"

#include <gtest/gtest.h>

namespace faprobe {
namespace {

// The length 6000000000 does not fit in 32 bits, and the explicit string sizes 10 and 12 keep the
// bytes after an embedded NUL.
TEST(ShrunkDatabaseTest, LinesNameTheDatabaseWithTheirLengthsAndNoControlBytes) {
  EXPECT_EQ(ShrunkDatabaseLine("C:\\DATA\\MAIN    .dat", 11640, 5820),
            "faprobe: C:\\DATA\\MAIN    .dat: cut short during the scan, from 11640 to 5820 "
            "bytes; the area ends at the new end\n");
  // An escape sequence, a NUL and a code page 437 byte from a board's field.
  EXPECT_EQ(ShrunkDatabaseLine(std::string("\x1b[2J\0\x82.dat", 10), 6000000000, 0),
            "faprobe: \\x1B[2J\\x00\\x82.dat: cut short during the scan, from 6000000000 to 0 "
            "bytes; the area ends at the new end\n");
  // Of the two backslashes before x1B, the first is the path's own and the second begins the
  // escape.
  EXPECT_EQ(CutAfterWriteLine("C:\\DATA\\\x1b[2J.dat", 40, 23280, 23184),
            "faprobe: C:\\DATA\\\\x1B[2J.dat: cut short by another program during or after the "
            "write-back of record 40, from 23280 bytes proved before the write to 23184 bytes "
            "now; the write may have extended the file past the other program's cut, so check "
            "the database with the board's own tools; the area ends there\n");
  // Padding around the title and file names is dropped, while the path keeps its inner spaces.
  EXPECT_EQ(RenamedRecordLine('A', "Utilities\x1b[31m   ", "C:\\DATA\\MAIN    .dat", 7,
                              "  OLD.ZIP   ", std::string("NEW\0.ZIP    ", 12)),
            "faprobe: warning: area A (Utilities\\x1B[31m): record 7 of C:\\DATA\\MAIN    .dat "
            "was checked as OLD.ZIP, and another program gave it the name NEW\\x00.ZIP "
            "meanwhile; it is left as that program wrote it\n");
}

}  // namespace
}  // namespace faprobe
