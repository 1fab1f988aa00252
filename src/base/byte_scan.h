// Scans of a text for bytes of a kind, eight bytes at a time: the rows of
// the report and the audit ask of every cell whether it can be written as
// it is, and most cells can.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace faprobe {

namespace byte_scan {

inline constexpr uint64_t kOnes = ~uint64_t{0} / 255;
inline constexpr uint64_t kHigh = kOnes * 0x80;

// Bit 7 of each byte of `word` that is 0 set (and perhaps of a higher byte
// after such a byte: enough to tell whether there is one).
constexpr uint64_t ZeroBytes(uint64_t word) { return (word - kOnes) & ~word & kHigh; }

// Bit 7 set for a byte of `word` that equals `byte`.
constexpr uint64_t BytesEqual(uint64_t word, uint8_t byte) {
  return ZeroBytes(word ^ (kOnes * byte));
}

// Bit 7 set for a byte of `word` below 0x20 or from 0x7F on.
constexpr uint64_t BytesNotPrintable(uint64_t word) {
  return ((word - kOnes * 0x20) & ~word & kHigh) | (word & kHigh) | BytesEqual(word, 0x7F);
}

}  // namespace byte_scan

// Whether `text` holds none of the bytes that `found` marks, where `found`
// gives bit 7 of each such byte of an eight-byte word (the functions above)
// and `one` tells it of a single byte.
template <typename WordTest, typename ByteTest>
bool HoldsNone(std::string_view text, WordTest found, ByteTest one) {
  std::size_t at = 0;
  for (; at + sizeof(uint64_t) <= text.size(); at += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (found(word) != 0) return false;
  }
  for (; at < text.size(); ++at) {
    if (one(static_cast<uint8_t>(text[at]))) return false;
  }
  return true;
}

}  // namespace faprobe
