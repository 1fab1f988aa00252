#include "texts/local_time_text.h"

#include <cstdio>
#include <cstdlib>

#include "host/clock.h"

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

}  // namespace

void LocalIso8601Into(std::time_t moment, std::string& text) {
  text.clear();
  LocalTime parts{};
  if (!LocalTimeOf(moment, parts)) return;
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
