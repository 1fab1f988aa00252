/*
 * Checks the record rules on records of random bytes. Each test changes a record and compares the
 * written fields with expected values; most also keep a copy from before and use
 * ExpectOthersUnchanged to show that no other byte moved. Offsets are written as numbers instead
 * of taken from the layout constants, so a field that shifts in the layout makes a test fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "base/little_endian.h"
#include "records/records.h"

namespace faprobe {
namespace {

// A record of random bytes, as a board might leave it.
FileRecord RandomRecord(uint32_t seed) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(seed);
  FileRecord record;
  for (uint8_t& byte : record.bytes) byte = static_cast<uint8_t>(random());
  return record;
}

bool InField(std::size_t at, std::size_t offset, std::size_t width) {
  return at >= offset && at < offset + width;
}

// Every byte outside the listed fields is as it was.
void ExpectOthersUnchanged(const FileRecord& before, const FileRecord& after,
                           std::initializer_list<std::pair<std::size_t, std::size_t>> fields) {
  for (std::size_t i = 0; i < before.bytes.size(); ++i) {
    bool named = false;
    for (const auto& [offset, width] : fields) named = named || InField(i, offset, width);
    if (!named) {
      EXPECT_EQ(after.bytes[i], before.bytes[i]) << "byte " << i;
    }
  }
}

struct RaiseCase {
  int32_t value;
  int32_t partner;
  int32_t valueAfter;
  int32_t partnerAfter;
};

class FileRecordRulesTest : public testing::TestWithParam<bool> {};

TEST_P(FileRecordRulesTest, SetsTheNamedFieldsAndKeepsEveryOtherByte) {
  const bool found = GetParam();
  // Values below 1 set both fields to 1; from 1 up both stay, even a partner of 0. The lowest
  // int32_t is written as a subtraction because 2147483648 does not fit an int.
  const RaiseCase cases[] = {
      {0, 55, 1, 1}, {-7, 55, 1, 1}, {-2147483647 - 1, 9, 1, 1},
      {1, 0, 1, 0},  {2, 0, 2, 0},   {123456, 77, 123456, 77},
  };
  uint32_t seed = 1;
  for (const RaiseCase& c : cases) {
    FileRecord record = RandomRecord(seed++);
    StoreI32LE(record.bytes, 482, c.value);
    StoreI32LE(record.bytes, 478, c.partner);
    const FileRecord before = record;

    if (found) {
      ApplyFoundRule(record);
    } else {
      ApplyMissingRule(record);
    }

    EXPECT_EQ(missingFlag(record), found ? 0 : 1);
    EXPECT_EQ(clearedWord(record), 0);
    EXPECT_EQ(raisedValue(record), c.valueAfter) << c.value;
    EXPECT_EQ(raisedPartner(record), c.partnerAfter) << c.value;
    EXPECT_EQ(blankedText(record), std::string(64, ' '));
    // The pairs are offset and width: 374 to 377 hold the missing flag and the cleared word, 394
    // to 457 the blanked text, 478 to 485 the partner and then the raised value.
    ExpectOthersUnchanged(before, record, {{374, 4}, {394, 64}, {478, 8}});
    // stampText and fileSize are left alone by both rules.
    EXPECT_EQ(stampText(record), stampText(before));
    EXPECT_EQ(fileSize(record), fileSize(before));
  }
}

INSTANTIATE_TEST_SUITE_P(FoundAndMissing, FileRecordRulesTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           return param.param ? std::string("Found") : std::string("Missing");
                         });

TEST(FileRecordRulesTest, ExactBytesOfTheWrittenFields) {
  FileRecord record = RandomRecord(42);
  // A value below 1 is needed here, or the random partner at 478 would stay and the second
  // comparison would fail.
  StoreI32LE(record.bytes, 482, -7);
  ApplyMissingRule(record);
  // Four different bytes make a wrong byte order show: the lowest, 0x98, must come first, right
  // after the flag and the cleared word.
  StoreFileSize(record, static_cast<int32_t>(0xFEDCBA98u));
  const uint8_t expected[] = {0x01, 0x00, 0x00, 0x00, 0x98, 0xBA, 0xDC, 0xFE};
  EXPECT_EQ(std::memcmp(record.bytes.data() + 374, expected, sizeof expected), 0);
  const uint8_t one[] = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(record.bytes.data() + 478, one, sizeof one), 0);
}

TEST(FileRecordRulesTest, StoresOfSizeAndStampTouchOnlyTheirField) {
  FileRecord record = RandomRecord(7);
  const FileRecord before = record;
  StoreFileSize(record, -1);
  EXPECT_EQ(fileSize(record), -1);
  ExpectOthersUnchanged(before, record, {{378, 4}});

  struct Case {
    std::string stamp;
    std::string field;
  };
  // The field is 40 bytes: a stamp of 25 gets 15 blanks, an empty one 40, and one of 45 loses its
  // last 5.
  const Case cases[] = {
      {"Tue Mar 15, 1994 14:07:32", "Tue Mar 15, 1994 14:07:32" + std::string(15, ' ')},
      {"Mon  00, 1980 00:00:00", "Mon  00, 1980 00:00:00" + std::string(18, ' ')},
      {"", std::string(40, ' ')},
      {std::string(45, 'Z'), std::string(40, 'Z')},
  };
  for (const Case& c : cases) {
    // Starting from the random record each time shows that the blanks are written, not left over
    // from the case before.
    FileRecord stamped = before;
    StoreStampText(stamped, c.stamp);
    EXPECT_EQ(stampText(stamped), c.field) << c.stamp;
    ExpectOthersUnchanged(before, stamped, {{334, 40}});
  }
}

}  // namespace
}  // namespace faprobe
