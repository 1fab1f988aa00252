#include "lookahead/lookahead.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <optional>
#include <string>

#include "support/host_tree.h"

namespace faprobe {
namespace {

using test::ScopedEnvironment;

TEST(LookaheadWorkersTest, TheNumberComesFromTheEnvironment) {
  struct Case {
    std::optional<std::string> value;
    int workers;
  };
  const Case cases[] = {
      {std::nullopt, kDefaultLookaheadWorkers},
      {"", kDefaultLookaheadWorkers},
      {"0", 0},
      {"1", 1},
      {"64", 64},
      {"256", kMaxLookaheadWorkers},
      {"1000", kMaxLookaheadWorkers},
      {"99999999999999999999999", kMaxLookaheadWorkers},
      {"-4", kDefaultLookaheadWorkers},
      {"8 ", kDefaultLookaheadWorkers},
      {" 8", kDefaultLookaheadWorkers},
      {"eight", kDefaultLookaheadWorkers},
      {"0x10", kDefaultLookaheadWorkers},
  };
  for (const Case& c : cases) {
    const ScopedEnvironment setting("FAPROBE_LOOKAHEAD", c.value);
    EXPECT_EQ(LookaheadWorkersFromEnvironment(), c.workers) << c.value.value_or("(unset)");
  }
}

TEST(LookaheadWorkersTest, AFewOpenFilesAllowedMeansFewerWorkers) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const ScopedEnvironment setting("FAPROBE_LOOKAHEAD", std::nullopt);
  struct Case {
    rlim_t limit;
    int workers;
  };
  // 64 descriptors kept free, then two for each worker.
  const Case cases[] = {{1024, kDefaultLookaheadWorkers}, {100, 18}, {64, 0}, {20, 0}};
  for (const Case& c : cases) {
    if (c.limit > saved.rlim_max) continue;
    rlimit lower = saved;
    lower.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lower), 0);
    EXPECT_EQ(LookaheadWorkersFromEnvironment(), c.workers) << c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  }
}

}  // namespace
}  // namespace faprobe
