#include <windows.h>

#include <cstdint>

#include "host/name_hex.h"

namespace faprobe {

void AppendHostNameHex(std::string_view path, std::string& out) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  if (path.empty()) return;
  const int size = static_cast<int>(path.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), length);
  out.reserve(out.size() + wide.size() * 4);
  for (const wchar_t unit : wide) {
    const auto value = static_cast<uint16_t>(unit);
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0x0F];
  }
}

}  // namespace faprobe
