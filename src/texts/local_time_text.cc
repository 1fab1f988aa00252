#include "texts/local_time_text.h"

#include <cstdio>
#include <cstdlib>

namespace faprobe {

namespace {

// `value` (0 to 10^places - 1) in `places` digits with leading zeros.
char* PutDigits(char* at, long value, int places) {
  for (int i = places - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return at + places;
}

constexpr int64_t kHour = 3600;

bool SameHour(const LocalTime& a, const LocalTime& b) {
  return a.hour == b.hour && a.day == b.day && a.month == b.month && a.year == b.year &&
         a.utcOffsetSeconds == b.utcOffsetSeconds;
}

// The local time of `moment`, from the hour held when it lies in it, else
// from the host's calendar. The hour of a moment so converted is held once
// a second moment in it comes and the calendar shows both its ends as of
// one date, hour and offset, 00:00 and 59:59: a zone that changed its
// offset within the hour (at any minute or second), or an hour with a leap
// second, shows another time at one end, and its moments keep going to the
// calendar.
bool LocalTimeThroughHour(int64_t moment, LocalHourCache& hour, LocalTime& parts) {
  if (hour.held && moment >= hour.start && moment - hour.start < kHour) {
    const int within = static_cast<int>(moment - hour.start);
    parts = hour.base;
    parts.minute = within / 60;
    parts.second = within % 60;
    return true;
  }
  if (!LocalTimeOf(moment, parts)) return false;
  if (parts.second > 59) return true;  // a leap second
  const int64_t start = moment - (parts.minute * 60 + parts.second);
  if (!hour.seenOnce || hour.seen != start) {
    hour.seenOnce = true;
    hour.seen = start;
    return true;
  }
  hour.seenOnce = false;
  LocalTime first{};
  LocalTime last{};
  if (LocalTimeOf(start, first) && LocalTimeOf(start + kHour - 1, last) && SameHour(first, parts) &&
      SameHour(last, parts) && first.minute == 0 && first.second == 0 && last.minute == 59 &&
      last.second == 59) {
    hour.held = true;
    hour.start = start;
    hour.base = first;
  }
  return true;
}

}  // namespace

void LocalIso8601Into(std::time_t moment, std::string& text) {
  LocalHourCache hour;
  LocalIso8601Into(moment, text, hour);
}

void LocalIso8601Into(std::time_t moment, std::string& text, LocalHourCache& hour) {
  text.clear();
  LocalTime parts{};
  if (!LocalTimeThroughHour(moment, hour, parts)) return;
  const long offset = parts.utcOffsetSeconds;
  const long minutes = std::labs(offset) / 60;
  if (parts.year < 0 || parts.year > 9999 || minutes / 60 > 99) {
    char wide[64];
    const int length =
        std::snprintf(wide, sizeof wide, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", parts.year,
                      parts.month, parts.day, parts.hour, parts.minute, parts.second,
                      offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    if (length > 0) text.assign(wide, static_cast<std::size_t>(length));
    return;
  }
  // The common case, made without the C library's formatting: a report
  // makes one of these for each file found.
  text.resize(25);
  char* at = PutDigits(text.data(), parts.year, 4);
  *at++ = '-';
  at = PutDigits(at, parts.month, 2);
  *at++ = '-';
  at = PutDigits(at, parts.day, 2);
  *at++ = 'T';
  at = PutDigits(at, parts.hour, 2);
  *at++ = ':';
  at = PutDigits(at, parts.minute, 2);
  *at++ = ':';
  at = PutDigits(at, parts.second, 2);
  *at++ = offset < 0 ? '-' : '+';
  at = PutDigits(at, minutes / 60, 2);
  *at++ = ':';
  PutDigits(at, minutes % 60, 2);
}

std::string LocalIso8601(std::time_t moment) {
  std::string text;
  LocalIso8601Into(moment, text);
  return text;
}

}  // namespace faprobe
