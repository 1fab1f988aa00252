/*
 * Checks Retried without real signals: scripted calls set errno themselves, and the tests compare
 * the result, the errno left behind and the number of calls.
 */
#include "host/retried_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace faprobe {
namespace {

// A host call that fails with each error of `errors` in turn (0: it
// succeeds), counting its calls.
struct ScriptedCall {
  std::vector<int> errors;
  std::size_t calls = 0;

  int operator()() {
    // `at` throws once the script runs out, so one retry too many ends the test instead of
    // looping.
    const int err = errors.at(calls++);
    if (err == 0) return 0;
    errno = err;
    return -1;
  }
};

TEST(RetriedTest, AnInterruptedCallIsMadeAgainAndAnyOtherEndIsGivenBack) {
  struct Case {
    std::vector<int> errors;
    std::size_t calls;
    int result;
    int err;  // errno after the last call
  };
  const Case cases[] = {
      {{0}, 1, 0, 0},
      {{EINTR, EINTR, 0}, 3, 0, 0},
      {{EACCES}, 1, -1, EACCES},
      {{EINTR, EIO}, 2, -1, EIO},
  };
  for (const Case& c : cases) {
    ScriptedCall call{c.errors};
    // The lambda refers to `call`; passed directly, it would be copied and the count here would
    // stay 0.
    const int result = Retried([&] { return call(); });
    // Saved at once, before the checks can change errno.
    const int err = errno;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(call.calls, c.calls);
  }
}

TEST(RetriedTest, ACallThatGivesAPointerFailsWithANullOne) {
  int target = 0;
  std::size_t calls = 0;
  int* const got = Retried([&]() -> int* {
    if (calls++ == 0) {
      errno = EINTR;
      return nullptr;
    }
    return &target;
  });
  EXPECT_EQ(got, &target);
  EXPECT_EQ(calls, 2u);
}

TEST(RetriedTest, TheCallGivesUpOnceAgainSaysNoAndLeavesTheInterruption) {
  ScriptedCall call{{EINTR, EINTR, EINTR, 0}};
  std::size_t asked = 0;
  // The first interruption makes `asked` 1 and allows a retry; the second makes it 2 and stops, so
  // the scripted success is never reached.
  const int result = Retried([&] { return call(); }, [&] { return ++asked < 2; });
  const int err = errno;
  EXPECT_EQ(result, -1);
  EXPECT_EQ(err, EINTR);
  EXPECT_EQ(call.calls, 2u);
  EXPECT_EQ(asked, 2u);
}

}  // namespace
}  // namespace faprobe
