/*
 * Reads and writes UTF-8 one character at a time. DecodeUtf8 takes the length and the smallest
 * allowed number from the lead byte, adds six bits per continuation byte and checks the number
 * last. A refusal returns the default Utf8Character, whose length of 1 lets a caller step on.
 */
#include "base/utf8.h"

#include <cstdint>

namespace faprobe {

Utf8Character DecodeUtf8(std::string_view bytes, Utf8Surrogates surrogates) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t low = 0;
  char32_t code = 0;
  // 0xC0 and 0xC1 could lead only overlong forms, so they are left out.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    low = 0x80;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = 0x800;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = 0x10000;
    code = lead & 0x07u;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {};
    code = (code << 6) | (next & 0x3Fu);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // E0 9F BF gives 0x7FF, below the 0x800 that three bytes start at, and is refused as overlong.
  if (code < low || code > 0x10FFFF || (surrogate && surrogates == Utf8Surrogates::kRefused)) {
    return {};
  }
  return {code, length, true};
}

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // U+2014 becomes E2 80 94.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace faprobe
