#include "run/local_time_text.h"

#include <cstdio>
#include <cstdlib>

namespace faprobe {

std::string LocalIso8601(std::time_t moment) {
  std::tm parts{};
  if (localtime_r(&moment, &parts) == nullptr) return {};
  const long offset = parts.tm_gmtoff;
  const long minutes = std::labs(offset) / 60;
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                    parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                    parts.tm_min, parts.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  if (length <= 0) return {};
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace faprobe
