// Text forms of a file's packed DOS date and time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace faprobe {

struct DosDate {
  int16_t month;
  int16_t day;
  int16_t yearOffset;  // years since 1980
};

struct DosTime {
  int16_t hours;
  int16_t minutes;
  int16_t seconds;  // already doubled
};

DosDate UnpackDosDate(uint16_t packedDate);
DosTime UnpackDosTime(uint16_t packedTime);
// MM-DD-YYYY, always 10 characters.
std::string FileDateText(uint16_t packedDate);
// HH:MM:SS, always 8 characters.
std::string FileTimeText(uint16_t packedTime);
// 0 = Sunday .. 6 = Saturday, for a date text made by FileDateText.
int16_t DayOfWeek(std::string_view dateText);
// Www Mmm DD, YYYY; raises error 9 for months 13 to 15.
std::string LongDateText(std::string_view dateText);
// The same, appended to `text`; nothing is appended when it raises.
void AppendLongDateText(std::string_view dateText, std::string& text);

}  // namespace faprobe
