#include "texts/local_time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/environment.h"

namespace faprobe {
namespace {

class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    SetEnvironmentValue("TZ", std::string(zone));
  }
  ~TimeZone() { SetEnvironmentValue("TZ", saved_); }

 private:
  std::optional<std::string> saved_;
};

// The text of a moment made through a kept hour is the one the calendar
// gives for it alone, in every zone and across every change of offset:
// moments 433 seconds apart (so that each hour holds several) from two
// hours before each change to two hours after it, in zones that change at
// a whole hour, at odd minutes, by half an hour, never, and with leap
// seconds where the host has such a zone. The kept hour must have served
// moments, or the walk proves nothing.
TEST(LocalHourCacheTest, EveryMomentReadsAsTheCalendarGivesIt) {
  const struct {
    const char* zone;
    std::time_t changes[2];  // moments near which the offset changes
  } cases[] = {
      {"UTC", {1'000'000'000, 1'000'003'600}},
      {"EST5EDT,M3.2.0,M11.1.0", {984'294'000, 1'004'853'600}},  // 2001-03-11, 2001-11-04
      {"XST3XDT,M3.2.0/2:30,M11.1.0/1:15", {984'288'600, 1'004'843'700}},
      {"IST-5:30", {1'000'000'000, 1'000'001'800}},
      {"Australia/Lord_Howe", {1'238'857'200, 1'254'583'800}},  // half an hour, 2009
      {"right/UTC", {1'230'768'000, 1'230'768'022}},            // the leap second that ended 2008
      {"Europe/London", {-3'852'662'325, 1'000'000'000}},       // 75 seconds in 1847
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    TimeZone zone(c.zone);
    LocalHourCache hour;
    int served = 0;
    std::string kept;
    for (const std::time_t change : c.changes) {
      for (std::time_t moment = change - 7200; moment <= change + 7200; moment += 433) {
        if (hour.held && moment >= hour.start && moment - hour.start < 3600) ++served;
        LocalIso8601Into(moment, kept, hour);
        EXPECT_EQ(kept, LocalIso8601(moment)) << moment;
      }
    }
    EXPECT_GT(served, 10);
  }
}

// The hour around a change of offset at 02:30 local time is never kept: its
// moments after the change read with the new offset, not the old one.
TEST(LocalHourCacheTest, AnHourWithAChangeInItIsNotKept) {
  TimeZone zone("XST3XDT,M3.2.0/2:30,M11.1.0/1:15");
  const std::time_t change = 984'288'600;  // 2001-03-11 05:30 UTC: 02:30 becomes 03:30
  if (LocalIso8601(change - 1) != "2001-03-11T02:29:59-03:00" ||
      LocalIso8601(change) != "2001-03-11T03:30:00-02:00") {
    GTEST_SKIP() << "the host's calendar does not take the rule of this zone";
  }
  LocalHourCache hour;
  std::string text;
  LocalIso8601Into(change - 600, text, hour);
  LocalIso8601Into(change - 300, text, hour);
  EXPECT_FALSE(hour.held);
  LocalIso8601Into(change + 60, text, hour);
  EXPECT_EQ(text, "2001-03-11T03:31:00-02:00");
}

}  // namespace
}  // namespace faprobe
