#include <cstdint>

#include "host/name_hex.h"
#include "host/system_text_win32.h"

namespace faprobe {

void AppendHostNameHex(std::string_view path, std::string& out) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  const std::wstring wide = WideText(path);
  out.reserve(out.size() + wide.size() * 4);
  for (const wchar_t unit : wide) {
    const auto value = static_cast<uint16_t>(unit);
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0x0F];
  }
}

}  // namespace faprobe
