// Little-endian integers, as the board's records and DOS's own structures
// hold them, read and written byte by byte so the host's own byte order
// never matters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace faprobe {

inline uint16_t LoadU16LE(std::span<const uint8_t> bytes, std::size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline uint32_t LoadU32LE(std::span<const uint8_t> bytes, std::size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// Two's complement: the conversion of an unsigned value above the signed
// range wraps, as C++20 defines it.
inline int16_t LoadI16LE(std::span<const uint8_t> bytes, std::size_t offset) {
  return static_cast<int16_t>(LoadU16LE(bytes, offset));
}

inline int32_t LoadI32LE(std::span<const uint8_t> bytes, std::size_t offset) {
  return static_cast<int32_t>(LoadU32LE(bytes, offset));
}

inline void StoreU16LE(std::span<uint8_t> bytes, std::size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFFu);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreU32LE(std::span<uint8_t> bytes, std::size_t offset, uint32_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFFu);
  bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFFu);
  bytes[offset + 2] = static_cast<uint8_t>((value >> 16) & 0xFFu);
  bytes[offset + 3] = static_cast<uint8_t>(value >> 24);
}

inline void StoreI16LE(std::span<uint8_t> bytes, std::size_t offset, int16_t value) {
  StoreU16LE(bytes, offset, static_cast<uint16_t>(value));
}

inline void StoreI32LE(std::span<uint8_t> bytes, std::size_t offset, int32_t value) {
  StoreU32LE(bytes, offset, static_cast<uint32_t>(value));
}

}  // namespace faprobe
