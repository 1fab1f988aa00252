#include "outputs/first_finds.h"

#include <gtest/gtest.h>

#include <optional>

namespace faprobe {
namespace {

TEST(FirstFindsTest, EachFileKeepsItsFirstFindThroughTheTablesGrowth) {
  FirstFinds finds;
  // Files in sequence on two devices, as a file system hands inodes out,
  // well past the first table's size.
  constexpr uint64_t kFiles = 5000;
  for (const uint64_t device : {uint64_t{1}, uint64_t{0x1234'5678'9ABC}}) {
    for (uint64_t inode = 1; inode <= kFiles; ++inode) {
      const FirstFind find{static_cast<std::size_t>(device & 0xFF),
                           static_cast<int64_t>(inode + (device & 0xFF) * kFiles)};
      ASSERT_FALSE(finds.Note({device, inode}, find)) << device << " " << inode;
    }
  }
  EXPECT_EQ(finds.Size(), 2 * kFiles);
  for (const uint64_t device : {uint64_t{1}, uint64_t{0x1234'5678'9ABC}}) {
    for (uint64_t inode = 1; inode <= kFiles; inode += 7) {
      const std::optional<FirstFind> first = finds.Note({device, inode}, {9, 99});
      ASSERT_TRUE(first);
      EXPECT_EQ(first->area, device & 0xFF);
      EXPECT_EQ(first->record, static_cast<int64_t>(inode + (device & 0xFF) * kFiles));
    }
  }
  EXPECT_EQ(finds.Size(), 2 * kFiles);
}

}  // namespace
}  // namespace faprobe
