// Record bytes in the tests' own hands: a blank-padded text field and
// little-endian integers, written and read as the board's files keep them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace faprobe::test {

// A text of exactly `width` bytes: cut, or filled with blanks.
std::string Padded(std::string_view text, std::size_t width);

void PutLe16(std::string& bytes, std::size_t offset, uint16_t value);
void PutLe32(std::string& bytes, std::size_t offset, uint32_t value);
uint16_t Le16(std::string_view bytes, std::size_t offset);
uint32_t Le32(std::string_view bytes, std::size_t offset);

}  // namespace faprobe::test
