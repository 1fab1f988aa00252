/*
 * Formats a moment from the host's local time parts, and gives an empty string when the conversion
 * or the formatting fails.
 */
#include "run/local_time_text.h"

#include <cstdio>
#include <cstdlib>

#include "host/clock.h"

namespace faprobe {

std::string LocalIso8601(std::time_t moment) {
  LocalTime parts{};
  if (!LocalTimeOf(moment, parts)) return {};
  const long offset = parts.utcOffsetSeconds;
  // The sign is printed separately, so the minutes come from the absolute offset: -12600 seconds
  // gives 210 minutes, written as -03:30.
  const long minutes = std::labs(offset) / 60;
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", parts.year,
                    parts.month, parts.day, parts.hour, parts.minute, parts.second,
                    offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  if (length <= 0) return {};
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace faprobe
