#include "host/system_text_win32.h"

#include <array>
#include <cstdint>

#include "base/cp437.h"

namespace faprobe {

namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The character of the UTF-8 sequence that starts `bytes` and its length,
// or 0 when no well-formed one starts there (a lone or a stray byte, an
// overlong form, a number above U+10FFFF). The number of a surrogate is
// taken as UTF-8 writes it: NarrowText writes one that pairs with none so.
std::size_t Utf8Sequence(std::string_view bytes, uint32_t& code) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  std::size_t length = 0;
  uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(bytes[i]);
    if (!IsContinuation(next)) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  return code >= least && code <= 0x10FFFF ? length : 0;
}

// The character of code page 437 byte `byte` (0x80 to 0xFF).
wchar_t Cp437Character(uint8_t byte) {
  static const std::array<wchar_t, 128> characters = [] {
    std::array<wchar_t, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      uint32_t code = 0;
      Utf8Sequence(Cp437Glyph(static_cast<uint8_t>(0x80 + i)), code);
      table[i] = static_cast<wchar_t>(code);  // every glyph lies below U+10000
    }
    return table;
  }();
  return characters[byte - 0x80];
}

void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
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

}  // namespace

std::wstring WideText(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<uint8_t>(text[0]);
    uint32_t code = 0;
    std::size_t length = 1;
    if (byte < 0x80) {
      wide += static_cast<wchar_t>(byte);
    } else if ((length = Utf8Sequence(text, code)) == 0) {
      length = 1;
      wide += Cp437Character(byte);
    } else if (code < 0x10000) {
      wide += static_cast<wchar_t>(code);
    } else {
      wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
    text.remove_prefix(length);
  }
  return wide;
}

std::string NarrowText(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint32_t code = static_cast<uint16_t>(text[i]);
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
      const uint32_t low = static_cast<uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(code, out);
  }
  return out;
}

}  // namespace faprobe
