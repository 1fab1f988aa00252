#include "dos/dos_date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/error.h"
#include "support/raised_error.h"

namespace faprobe {
namespace {

uint16_t PackDate(unsigned year, unsigned month, unsigned day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

TEST(DosDateTest, WorkedExample) {
  const DosDate date = UnpackDosDate(7279);
  EXPECT_EQ(date.yearOffset, 14);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 15);
  const DosTime time = UnpackDosTime(28912);
  EXPECT_EQ(time.hours, 14);
  EXPECT_EQ(time.minutes, 7);
  EXPECT_EQ(time.seconds, 32);

  EXPECT_EQ(FileDateText(7279), "03-15-1994");
  EXPECT_EQ(DayOfWeek("03-15-1994"), 2);
  EXPECT_EQ(LongDateText("03-15-1994"), "Tue Mar 15, 1994");
  EXPECT_EQ(FileTimeText(28912), "14:07:32");
}

TEST(DosDateTest, EdgeCaseTable) {
  struct Case {
    uint16_t packedDate;
    uint16_t packedTime;
    std::string dateText;
    std::string longDate;
    std::string timeText;
  };
  const Case cases[] = {
      {0, 0, "00-00-1980", "Mon  00, 1980", "00:00:00"},
      {33, 29, "01-01-1980", "Tue Jan 01, 1980", "00:00:58"},
      {10333, 49021, "02-29-2000", "Tue Feb 29, 2000", "23:59:58"},
      {61532, 0, "02-28-2100", "Sun Feb 28, 2100", "00:00:00"},
      {61537, 65535, "03-01-2100", "Tue Mar 01, 2100", "31:63:62"},
      {65439, 0, "12-31-2107", "Sun Dec 31, 2107", "00:00:00"},
      // Nothing is checked against the calendar: 31 February counts on.
      {PackDate(1994, 2, 31), 0, "02-31-1994", "Thu Feb 31, 1994", "00:00:00"},
      {PackDate(1994, 6, 0), 0, "06-00-1994", "Tue Jun 00, 1994", "00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dateText);
    EXPECT_EQ(FileDateText(c.packedDate), c.dateText);
    EXPECT_EQ(LongDateText(c.dateText), c.longDate);
    EXPECT_EQ(FileTimeText(c.packedTime), c.timeText);
  }
  EXPECT_EQ(LongDateText("00-00-1980").size(), 13u);
  EXPECT_EQ(LongDateText("00-00-1980") + " " + FileTimeText(0), "Mon  00, 1980 00:00:00");
}

TEST(DosDateTest, DayOfWeekFollowsTheCalendarUntilTheEndOfFebruary2100) {
  using namespace std::chrono;
  const sys_days first = year{1980} / January / 1;
  const sys_days leapDayThatIsNot = year{2100} / March / 1;
  const sys_days last = year{2107} / December / 31;
  int checked = 0;
  for (sys_days day = first; day <= last; day += days{1}) {
    const year_month_day ymd(day);
    const uint16_t packed =
        PackDate(static_cast<unsigned>(static_cast<int>(ymd.year())),
                 static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    const unsigned calendar = weekday(day).c_encoding();
    // 2100 counts as a leap year, so from 1 March 2100 on the weekday runs
    // one day ahead of the calendar.
    const unsigned expected = day < leapDayThatIsNot ? calendar : (calendar + 1) % 7;
    const std::string text = FileDateText(packed);
    ASSERT_EQ(DayOfWeek(text), static_cast<int16_t>(expected)) << text;
    ++checked;
  }
  EXPECT_EQ(checked, (last - first).count() + 1);
}

TEST(DosDateTest, MonthAbove12IsSubscriptOutOfRange) {
  for (const unsigned month : {13u, 14u, 15u}) {
    const std::string text = FileDateText(PackDate(1994, month, 1));
    EXPECT_EQ(text.substr(0, 2), std::to_string(month));
    EXPECT_EQ(test::RaisedError([&] { (void)LongDateText(text); }), kSubscriptOutOfRange) << text;
  }
  // Month 13 adds the twelve month lengths without fault; only its name is
  // out of range. Months 14 and 15 already reach past the month lengths.
  EXPECT_EQ(DayOfWeek("13-01-1994"), DayOfWeek("01-01-1995"));
  for (const char* text : {"14-01-1994", "15-01-1994"}) {
    EXPECT_EQ(test::RaisedError([&] { (void)DayOfWeek(text); }), kSubscriptOutOfRange) << text;
  }
}

// A short or non-numeric date text: each number is its leading digits (0
// when none), characters past the end count as absent, and the year is the
// last four characters. The day count starts from 1980, so a year before
// it adds no years.
TEST(DosDateTest, MalformedDateTextGivesATextAndNoFault) {
  struct Case {
    const char* dateText;
    int16_t weekday;
    const char* longDate;
  };
  const Case cases[] = {
      {"", 1, "Mon  , "},                  // all numbers 0: day 0 + 1
      {"1", 1, "Mon Jan , 1"},             // month 1, no day, year 1
      {"ab-cd-efgh", 1, "Mon  cd, efgh"},  // no digits: month 0 has no name
      {"03-15", 5, "Fri Mar 15, 3-15"},    // year "3-15" is 3: 31 + 28 + 15 + 1 days
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayOfWeek(c.dateText), c.weekday) << c.dateText;
    EXPECT_EQ(LongDateText(c.dateText), c.longDate) << c.dateText;
  }
}

}  // namespace
}  // namespace faprobe
