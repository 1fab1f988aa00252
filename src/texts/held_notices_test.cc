#include "texts/held_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace faprobe {
namespace {

// Lines held in turn, each a warning ("w...") or a progress line ("p..."):
// the warnings stay, of the progress lines only the latest, each line in
// the order it came up.
TEST(HeldNoticesTest, OneProgressLineAtMostIsHeldTheLatest) {
  struct Case {
    const char* name;
    std::vector<std::string> noted;
    std::vector<std::string> held;
  };
  const Case cases[] = {
      {"warnings only", {"w1", "w2"}, {"w1", "w2"}},
      {"one request", {"w1", "p1", "w2"}, {"w1", "p1", "w2"}},
      {"a storm of requests", {"p1", "p2", "p3", "p4"}, {"p4"}},
      {"a later request comes after the warnings between",
       {"w1", "p1", "w2", "p2", "w3", "p3"},
       {"w1", "w2", "w3", "p3"}},
      {"a request after the last warning", {"p1", "w1", "w2", "p2"}, {"w1", "w2", "p2"}},
      {"a warning after the storm", {"w1", "p1", "p2", "p3", "w2"}, {"w1", "p3", "w2"}},
  };
  for (const Case& c : cases) {
    HeldNotices held;
    for (const std::string& line : c.noted) {
      if (line.front() == 'p') {
        HoldProgressLine(held, line);
      } else {
        HoldNotice(held, line);
      }
    }
    EXPECT_EQ(held.lines, c.held) << c.name;
  }
}

}  // namespace
}  // namespace faprobe
