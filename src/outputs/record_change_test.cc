#include "outputs/record_change.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace faprobe {
namespace {

// The record as read (its missing flag and size field), what the scan
// found, and the size /S stores for the file found.
TEST(RecordChangeTest, WhatChangedSinceTheLastRunThatWroteTheRecord) {
  constexpr int32_t kAllBits = -1;  // what /S stores for 4 GiB and more
  struct Case {
    const char* what;
    int16_t flag;
    int32_t stored;
    bool foundNow;
    int32_t dosSize;
    RecordChange change;
  } cases[] = {
      {"found, same size", 0, 1234, true, 1234, RecordChange::kNone},
      {"found, cut short", 0, 1234, true, 1000, RecordChange::kSizeDiffers},
      {"found, replaced by a larger file", 0, 1234, true, 5000, RecordChange::kSizeDiffers},
      {"found, now missing", 0, 1234, false, 0, RecordChange::kNewlyMissing},
      {"missing, still missing", 1, 1234, false, 0, RecordChange::kNone},
      {"missing, back", 1, 1234, true, 1234, RecordChange::kBack},
      {"missing, back with another size: back wins", 1, 1234, true, 99, RecordChange::kBack},
      // Only 1 reads as missing.
      {"flag 7 reads as found", 7, 10, true, 10, RecordChange::kNone},
      {"flag 7, now missing", 7, 10, false, 0, RecordChange::kNewlyMissing},
      {"flag -1 reads as found", -1, 10, true, 11, RecordChange::kSizeDiffers},
      {"flag 256 (a high byte) reads as found", 256, 10, false, 0, RecordChange::kNewlyMissing},
      // 4 GiB and more: /S stores all bits set, so a record that /S wrote
      // is not flagged every night; one holding the size's low 32 bits is.
      {"4 GiB + 7 as /S stored it", 0, kAllBits, true, kAllBits, RecordChange::kNone},
      {"4 GiB + 7 holding its low 32 bits", 0, 7, true, kAllBits, RecordChange::kSizeDiffers},
      {"3 GiB keeps its 32 bits", 0, -1073741824, true, -1073741824, RecordChange::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangeOf(c.flag, c.stored, c.foundNow, c.dosSize), c.change) << c.what;
  }
  EXPECT_EQ(ChangeWord(RecordChange::kNone), "");
  EXPECT_EQ(ChangeWord(RecordChange::kNewlyMissing), "newly missing");
  EXPECT_EQ(ChangeWord(RecordChange::kBack), "back");
  EXPECT_EQ(ChangeWord(RecordChange::kSizeDiffers), "size differs");
}

}  // namespace
}  // namespace faprobe
