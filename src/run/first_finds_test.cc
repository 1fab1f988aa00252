#include "run/first_finds.h"

#include <gtest/gtest.h>

namespace faprobe {
namespace {

TEST(FirstFindsTest, EachFileKeepsItsFirstFindThroughTheTablesGrowth) {
  FirstFinds finds;
  // Files in sequence on two devices, as a file system hands inodes out,
  // well past the first table's size.
  constexpr uint64_t kFiles = 5000;
  for (uint64_t device : {1u, 2u}) {
    for (uint64_t inode = 1; inode <= kFiles; ++inode) {
      const FirstFind find{static_cast<std::size_t>(device),
                           static_cast<int64_t>(inode + device * kFiles)};
      ASSERT_EQ(finds.Note({device, inode}, find), nullptr) << device << " " << inode;
    }
  }
  EXPECT_EQ(finds.Size(), 2 * kFiles);
  for (uint64_t device : {1u, 2u}) {
    for (uint64_t inode = 1; inode <= kFiles; inode += 7) {
      const FirstFind* first = finds.Note({device, inode}, {9, 99});
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->area, device);
      EXPECT_EQ(first->record, static_cast<int64_t>(inode + device * kFiles));
    }
  }
  EXPECT_EQ(finds.Size(), 2 * kFiles);
}

}  // namespace
}  // namespace faprobe
