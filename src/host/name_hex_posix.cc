#include <cstdint>

#include "host/name_hex.h"

namespace faprobe {

void AppendHostNameHex(std::string_view path, std::string& out) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out.reserve(out.size() + path.size() * 2);
  for (const char c : path) {
    const auto byte = static_cast<uint8_t>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
}

}  // namespace faprobe
