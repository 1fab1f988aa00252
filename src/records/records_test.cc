/*
 * Checks the field getters and the path builders against records built by hand. Offsets are
 * written as plain numbers instead of the layout constants, so a constant that moves makes a test
 * fail. Bytes around a field hold a filler or a pattern derived from their offset, which exposes a
 * getter that starts or ends in the wrong place. The path tests run tables of cases and print the
 * inputs of a case that fails.
 */
#include "records/records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace faprobe {
namespace {

// Builds a record whose dataPath is `text` padded with blanks. `text` may hold at most 40 bytes,
// as its whole length is copied; the blanks go in first so that they remain behind a shorter text.
SysPathsRecord WithDataPath(std::string_view text) {
  SysPathsRecord record;
  record.bytes.fill(0xEE);  // bytes outside the field must not leak in
  std::memset(record.bytes.data() + 280, ' ', 40);
  std::memcpy(record.bytes.data() + 280, text.data(), text.size());
  return record;
}

TEST(DataDirTest, TrimsAndEndsInOneBackslash) {
  struct Case {
    std::string dataPath;
    std::string dataDir;
  };
  // A blank field still yields "\", and a lone "\" is not doubled. The 40-character path fills the
  // field, so there is nothing to trim and the result has 41 characters.
  const Case cases[] = {
      {"C:\\BOARD\\DATA", "C:\\BOARD\\DATA\\"},
      {"C:\\BOARD\\DATA\\", "C:\\BOARD\\DATA\\"},
      {"  D:\\AREAS", "D:\\AREAS\\"},
      {"", "\\"},
      {"\\", "\\"},
      {std::string(40, 'X'), std::string(40, 'X') + "\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dataDir(WithDataPath(c.dataPath)), c.dataDir) << c.dataPath;
  }
}

// One backslash between directory and name, whether the directory ends in
// one or not; a drive alone gets one too (the root of that drive).
TEST(AppendToDirectoryTest, PutsOneBackslashBetween) {
  struct Case {
    std::string directory;
    std::string name;
    std::string joined;
  };
  const Case cases[] = {
      {"C:\\FILES", "GAME.ZIP", "C:\\FILES\\GAME.ZIP"},
      {"C:\\FILES\\", "GAME.ZIP", "C:\\FILES\\GAME.ZIP"},
      {"C:", "GAME.ZIP", "C:\\GAME.ZIP"},
      {"", "GAME.ZIP", "\\GAME.ZIP"},
      {"C:\\FILES\\\\", "GAME.ZIP", "C:\\FILES\\\\GAME.ZIP"},  // a doubled one stays
      {"C:\\FILES", "", "C:\\FILES\\"},
  };
  for (const Case& c : cases) {
    // A copy, because AppendToDirectory changes its argument in place and the cases are const.
    std::string path = c.directory;
    AppendToDirectory(path, c.name);
    EXPECT_EQ(path, c.joined) << c.directory << " + " << c.name;
  }
}

// NUL bytes are not trimmed as blanks are, so an all-zero record gives a directory of 41
// characters, not just "\".
TEST(DataDirTest, EmptySysPathsKeepsItsFortyNulBytes) {
  const SysPathsRecord empty{};  // an empty SYSPATHS.CFG reads as all 0x00
  EXPECT_EQ(dataPath(empty), std::string(40, '\0'));
  EXPECT_EQ(dataDir(empty), std::string(40, '\0') + "\\");
}

TEST(RecordFieldsTest, ReadAtTheirOffsetsAsStored) {
  DatabaseRecord area;
  // Each byte holds its own offset, which fits since the last is 130: filePath must then begin
  // with 8 and end with 39.
  for (std::size_t i = 0; i < area.bytes.size(); ++i) area.bytes[i] = static_cast<uint8_t>(i);
  std::memcpy(area.bytes.data(), "MAIN    ", 8);
  area.bytes[74] = 'F';
  EXPECT_EQ(baseName(area), "MAIN    ");
  EXPECT_EQ(filePath(area).size(), 32u);
  EXPECT_EQ(static_cast<uint8_t>(filePath(area).front()), 8);
  EXPECT_EQ(static_cast<uint8_t>(filePath(area).back()), 39);
  EXPECT_EQ(static_cast<uint8_t>(title(area).front()), 40);
  EXPECT_EQ(static_cast<uint8_t>(title(area).back()), 71);
  EXPECT_EQ(areaId(area), 'F');
  EXPECT_EQ(areaDatabasePath("C:\\DATA\\", area), "C:\\DATA\\MAIN    .dat");

  GroupRecord group;
  group.bytes[0] = 'F';
  group.bytes[1] = 'G';
  EXPECT_EQ(groupType(group), 'F');
  EXPECT_EQ(groupId(group), 'G');

  FileRecord file;
  // Offsets here exceed one byte, so the pattern repeats every 251: offset 334 holds 83 and offset
  // 382 holds 131. The casts below matter for values such as 131, which a signed char would turn
  // negative.
  for (std::size_t i = 0; i < file.bytes.size(); ++i) file.bytes[i] = static_cast<uint8_t>(i % 251);
  EXPECT_EQ(static_cast<uint8_t>(stampText(file).front()), 334 % 251);
  EXPECT_EQ(stampText(file).size(), 40u);
  // The later byte is the high one: 123 at 374 and 124 at 375 make 0x7C7B.
  EXPECT_EQ(missingFlag(file), static_cast<int16_t>((375 % 251) << 8 | (374 % 251)));
  EXPECT_EQ(clearedWord(file), static_cast<int16_t>((377 % 251) << 8 | (376 % 251)));
  // The integers, from bytes set by hand: little-endian, signed.
  const uint8_t size[] = {0x78, 0x56, 0x34, 0x12};
  // The last byte is the highest, and 0x84 sets the sign bit, so the expected value is negative.
  const uint8_t partner[] = {0x01, 0x02, 0x03, 0x84};
  const uint8_t raised[] = {0xF9, 0xFF, 0xFF, 0xFF};
  // These copies replace the pattern only at 378 to 381 and 478 to 485, so the text checks at 382
  // and 394 still see it.
  std::memcpy(file.bytes.data() + 378, size, 4);
  std::memcpy(file.bytes.data() + 478, partner, 4);
  std::memcpy(file.bytes.data() + 482, raised, 4);
  EXPECT_EQ(fileSize(file), 0x12345678);
  EXPECT_EQ(raisedPartner(file), static_cast<int32_t>(0x84030201u));
  EXPECT_EQ(raisedValue(file), -7);
  EXPECT_EQ(static_cast<uint8_t>(fileName(file).front()), 382 % 251);
  EXPECT_EQ(fileName(file).size(), 12u);
  EXPECT_EQ(static_cast<uint8_t>(blankedText(file).front()), 394 % 251);
  EXPECT_EQ(blankedText(file).size(), 64u);
}

TEST(BuildLookupPathTest, AreaPathAndFileNameWithoutBlanksJoinedAndEndedByANul) {
  struct Case {
    std::string filePath;  // the area's 32 bytes, blank padded
    std::string fileName;  // the record's 12 bytes, blank padded
    std::string lookupPath;
  };
  // The explicit lengths keep the final NUL, which a plain literal would lose: "D:\MY FILE.TXT" is
  // 14 characters, so 15 with it. The blank inside that name must survive the trimming.
  const Case cases[] = {
      {"C:\\FILES", "GAME.ZIP", std::string("C:\\FILES\\GAME.ZIP\0", 18)},
      {"  C:\\FILES\\ ", "  GAME.ZIP", std::string("C:\\FILES\\GAME.ZIP\0", 18)},
      {"D:", "MY FILE.TXT", std::string("D:\\MY FILE.TXT\0", 15)},
      {"", "A.TXT", std::string("\\A.TXT\0", 7)},
      {"C:\\FILES", "", std::string("C:\\FILES\\\0", 10)},
      {std::string(32, 'P'), std::string(12, 'N'),
       std::string(32, 'P') + "\\" + std::string(12, 'N') + '\0'},
  };
  for (const Case& c : cases) {
    DatabaseRecord area;
    area.bytes.fill('#');  // bytes outside the fields must not leak in
    std::memset(area.bytes.data() + 8, ' ', 32);
    std::memcpy(area.bytes.data() + 8, c.filePath.data(), c.filePath.size());
    FileRecord file;
    file.bytes.fill('#');
    std::memset(file.bytes.data() + 382, ' ', 12);
    std::memcpy(file.bytes.data() + 382, c.fileName.data(), c.fileName.size());
    // Starts out filled so that appending to the old path, instead of replacing it, would fail.
    std::string lookupPath = "a longer path left from the record before it";
    BuildLookupPath(lookupPath, area, file);
    EXPECT_EQ(lookupPath, c.lookupPath) << c.filePath << " + " << c.fileName;
  }
}

}  // namespace
}  // namespace faprobe
