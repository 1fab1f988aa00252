/*
 * Raises errors by throwing a RunError that holds the number and an address hashed from the call's
 * source location. The message text does not travel with it; a linear search finds it from the
 * number when asked. Nothing here keeps state between calls.
 */
#include "base/error.h"

#include <array>
#include <utility>

namespace faprobe {

namespace {

// The size must equal the number of entries: a larger one would add zeroed pairs, and number 0
// would then get an empty message.
constexpr std::array<std::pair<int, std::string_view>, 21> kErrorMessages{{
    {5, "Illegal function call"},   {7, "Out of memory"},
    {9, "Subscript out of range"},  {13, "Type mismatch"},
    {14, "Out of string space"},    {24, "Device timeout"},
    {25, "Device fault"},           {27, "Out of paper"},
    {57, "Device I/O error"},       {61, "Disk full"},
    {62, "Input past end of file"}, {63, "Bad record number"},
    {64, "Bad file name"},          {67, "Too many files"},
    {68, "Device unavailable"},     {70, "Permission denied"},
    {71, "Disk not ready"},         {72, "Disk-media error"},
    {75, "Path/File access error"}, {76, "Path not found"},
    {255, "Unprintable error"},
}};

std::string_view BaseName(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string_view ErrorMessage(int number) {
  for (const auto& [entry, message] : kErrorMessages) {
    if (entry == number) return message;
  }
  return "Unprintable error";
}

ErrorAddress ErrorAddressOf(const std::source_location& where) {
  // FNV-1a over "file:line"; the high half becomes the segment, the low
  // half the offset.
  uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (const char c : BaseName(where.file_name())) mix(static_cast<unsigned char>(c));
  mix(':');
  for (uint_least32_t line = where.line(); line != 0; line /= 10) {
    mix(static_cast<unsigned char>('0' + line % 10));
  }
  return ErrorAddress{static_cast<uint16_t>(hash >> 16), static_cast<uint16_t>(hash & 0xFFFFu)};
}

void RaiseError(int number, std::source_location where) {
  throw RunError{number, ErrorAddressOf(where)};
}

}  // namespace faprobe
