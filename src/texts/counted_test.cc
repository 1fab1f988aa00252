#include "texts/counted.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace faprobe {
namespace {

TEST(CountedTest, OneFormForExactlyOneAndTheOtherForEveryOtherCount) {
  struct Case {
    int64_t count;
    const char* text;
  };
  // A 32-bit run counter past its largest value shows as a negative count.
  const Case cases[] = {{0, "0 files"},
                        {1, "1 file"},
                        {2, "2 files"},
                        {-1, "-1 files"},
                        {-2147483648LL, "-2147483648 files"}};
  for (const Case& c : cases) EXPECT_EQ(Counted(c.count, "file", "files"), c.text) << c.count;
  EXPECT_EQ(Counted(std::size_t{1}, "directory", "directories"), "1 directory");
  EXPECT_EQ(ForCount(std::size_t{3}, "was", "were"), "were");
  EXPECT_EQ(ForCount(int32_t{1}, "was", "were"), "was");
}

}  // namespace
}  // namespace faprobe
