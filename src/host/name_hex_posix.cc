/*
 * Appends a path's hexadecimal form byte by byte: "A." adds "412e".
 */
#include <cstdint>

#include "base/ascii_text.h"
#include "host/name_hex.h"

namespace faprobe {

void AppendHostNameHex(std::string_view path, std::string& out) {
  out.reserve(out.size() + path.size() * 2);
  // Without the cast, a byte above 7F could widen to a negative number.
  for (const char c : path) AppendHexDigits(static_cast<uint8_t>(c), 2, HexLetters::kLower, out);
}

}  // namespace faprobe
