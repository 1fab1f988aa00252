/*
 * Converts a path to UTF-16, then appends each code unit's digits: "A." adds "0041002e".
 */
#include <cstdint>

#include "base/ascii_text.h"
#include "host/name_hex.h"
#include "host/system_text_win32.h"

namespace faprobe {

void AppendHostNameHex(std::string_view path, std::string& out) {
  const std::wstring wide = WideText(path);
  out.reserve(out.size() + wide.size() * 4);
  // A character beyond FFFF is two units, so it adds eight digits.
  for (const wchar_t unit : wide) {
    AppendHexDigits(static_cast<uint16_t>(unit), 4, HexLetters::kLower, out);
  }
}

}  // namespace faprobe
