/*
 * Works on single bytes with shifts, so the layout is little-endian whatever the host's own byte
 * order. The offsets are not checked: the caller's buffer must already hold the whole field.
 */
#include "support/record_bytes.h"

namespace faprobe::test {

std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, width));
  padded.append(width - padded.size(), ' ');
  return padded;
}

void PutLe16(std::string& bytes, std::size_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

void PutLe32(std::string& bytes, std::size_t offset, uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint16_t Le16(std::string_view bytes, std::size_t offset) {
  // Through uint8_t first: where char is signed, a byte such as 0x80 would otherwise widen to a
  // negative number and set the high bits.
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

uint32_t Le32(std::string_view bytes, std::size_t offset) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

}  // namespace faprobe::test
