// FindFile: is there a directory entry that matches this DOS path, and if so
// its attribute, packed DOS time and date, size and name.
#pragma once

#include <array>
#include <cstdint>
#include <source_location>
#include <string_view>

namespace faprobe {

// The 21-byte result of a lookup, field by field:
//   offset 0  attribute   1 byte
//   offset 1  packedTime  16 bits
//   offset 3  packedDate  16 bits
//   offset 5  size        32 bits
//   offset 9  name        12 bytes, blank padded, no NUL
struct FindResult {
  uint8_t attribute = 0x20;
  uint16_t packedTime = 0x2020;
  uint16_t packedDate = 0x2020;
  int32_t size = 0x20202020;
  std::array<char, 12> name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

// Looks up `path` (read up to its first NUL) with the attribute mask.
// Gives 0 when an entry matched, otherwise 2 (file not found), 3 (path not
// found) or 18 (no more files). A lookup that finds nothing never raises an
// error; an I/O error of the host during the lookup raises error 57 (a
// drive that is not ready, 71), reported at `where`.
int16_t FindFile(std::string_view path, const uint16_t& attributeMask, FindResult& result,
                 std::source_location where = std::source_location::current());

}  // namespace faprobe
