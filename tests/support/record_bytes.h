// Writing into record bytes: a blank-padded text field and little-endian
// integers, as the board's files keep them.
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

}  // namespace faprobe::test
