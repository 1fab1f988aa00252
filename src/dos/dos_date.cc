// Packed DOS dates and times, and their texts MM-DD-YYYY, HH:MM:SS and
// Www Mmm DD, YYYY. Nothing is checked against the calendar or the clock;
// only a month above 12 used as a table index is an error.
#include "dos/dos_date.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "base/error.h"

namespace faprobe {

namespace {

constexpr std::array<std::string_view, 7> dayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Index 0 is the empty name of month 0.
constexpr std::array<std::string_view, 13> monthNames{
    "", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Months 1 to 12; index 0 is never used. February is set for the year at
// hand by DayOfWeek.
constexpr std::array<int32_t, 13> monthLengths{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A table entry; an index past the table's end is "Subscript out of range".
template <typename T, std::size_t N>
const T& Entry(const std::array<T, N>& table, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) RaiseError(kSubscriptOutOfRange);
  return table[static_cast<std::size_t>(index)];
}

void AppendTwoDigits(std::string& text, int value) {
  text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
}

// The number in `count` characters of `text` from `position`: its leading
// digits, 0 when there are none. Characters past the end of the text count
// as absent, so a short text gives a number and never a fault.
int32_t NumberAt(std::string_view text, std::size_t position, std::size_t count) {
  int32_t number = 0;
  for (std::size_t i = position; i < position + count && i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string_view Piece(std::string_view text, std::size_t position, std::size_t count) {
  return position < text.size() ? text.substr(position, count) : std::string_view{};
}

// The year: the last 4 characters of the date text.
std::size_t YearPosition(std::string_view text) { return text.size() > 4 ? text.size() - 4 : 0; }

}  // namespace

DosDate UnpackDosDate(uint16_t packedDate) {
  const unsigned w = packedDate;
  return DosDate{static_cast<int16_t>((w >> 5) & 0x0Fu), static_cast<int16_t>(w & 0x1Fu),
                 static_cast<int16_t>((w >> 9) & 0x7Fu)};
}

DosTime UnpackDosTime(uint16_t packedTime) {
  const unsigned w = packedTime;
  return DosTime{static_cast<int16_t>((w >> 11) & 0x1Fu), static_cast<int16_t>((w >> 5) & 0x3Fu),
                 static_cast<int16_t>((w & 0x1Fu) * 2)};
}

std::string FileDateText(uint16_t packedDate) {
  const DosDate date = UnpackDosDate(packedDate);
  std::string text;
  AppendTwoDigits(text, date.month);
  text += '-';
  AppendTwoDigits(text, date.day);
  text += '-';
  text += std::to_string(1980 + date.yearOffset);
  return text;
}

std::string FileTimeText(uint16_t packedTime) {
  const DosTime time = UnpackDosTime(packedTime);
  std::string text;
  AppendTwoDigits(text, time.hours);
  text += ':';
  AppendTwoDigits(text, time.minutes);
  text += ':';
  AppendTwoDigits(text, time.seconds);
  return text;
}

int16_t DayOfWeek(std::string_view dateText) {
  const int32_t month = NumberAt(dateText, 0, 2);
  const int32_t day = NumberAt(dateText, 3, 2);
  const int32_t year = NumberAt(dateText, YearPosition(dateText), 4);

  // Every year divisible by 4 is a leap year here, 2100 included.
  int32_t count = 0;
  for (int32_t y = 1980; y < year; ++y) count += y % 4 == 0 ? 366 : 365;
  std::array<int32_t, 13> lengths = monthLengths;
  lengths[2] = year % 4 == 0 ? 29 : 28;
  for (int32_t m = 1; m < month; ++m) count += Entry(lengths, m);
  count += day + 1;
  return static_cast<int16_t>(count % 7);
}

std::string LongDateText(std::string_view dateText) {
  std::string text;
  AppendLongDateText(dateText, text);
  return text;
}

void AppendLongDateText(std::string_view dateText, std::string& text) {
  const int16_t weekday = DayOfWeek(dateText);
  const std::string_view dayText = Piece(dateText, 3, 2);
  const std::string_view monthText = Piece(dateText, 0, 2);
  const std::string_view yearText = Piece(dateText, YearPosition(dateText), 4);
  const int32_t month = NumberAt(monthText, 0, 2);

  const std::string_view dayName = Entry(dayNames, weekday);
  const std::string_view monthName = Entry(monthNames, month);
  text += dayName;
  text += ' ';
  text += monthName;
  text += ' ';
  text += dayText;
  text += ", ";
  text += yearText;
}

}  // namespace faprobe
