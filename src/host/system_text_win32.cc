/*
 * Converts between the program's byte strings and Windows' UTF-16. Bytes that are no well-formed
 * UTF-8 are read as code page 437, so every input gives some text and no error.
 */
#include "host/system_text_win32.h"

#include <array>
#include <cstdint>

#include "base/cp437.h"
#include "base/utf8.h"

namespace faprobe {

namespace {

// The character of code page 437 byte `byte` (0x80 to 0xFF).
wchar_t Cp437Character(uint8_t byte) {
  static const std::array<wchar_t, 128> characters = [] {
    std::array<wchar_t, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      const Utf8Character glyph = DecodeUtf8(Cp437Glyph(static_cast<uint8_t>(0x80 + i)));
      table[i] = static_cast<wchar_t>(glyph.code);  // every glyph lies below U+10000
    }
    return table;
  }();
  // The byte must be 0x80 or more, or the index wraps; WideText handles ASCII before it calls
  // this.
  return characters[byte - 0x80];
}

}  // namespace

std::wstring WideText(std::string_view text) {
  std::wstring wide;
  // Enough for any input: no character takes more UTF-16 units than it had bytes.
  wide.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<uint8_t>(text[0]);
    // A surrogate's number is taken: NarrowText writes one that pairs with
    // none so.
    const Utf8Character character = DecodeUtf8(text, Utf8Surrogates::kTaken);
    const std::size_t length = character.length;
    const auto code = static_cast<uint32_t>(character.code);
    if (byte < 0x80) {
      wide += static_cast<wchar_t>(byte);
    } else if (!character.wellFormed) {
      wide += Cp437Character(byte);
    } else if (code < 0x10000) {
      wide += static_cast<wchar_t>(code);
    } else {
      // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten 0x200 give
      // 0xDE00.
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
    // A high half at the very end has no partner to read and stays as it is.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
      const uint32_t low = static_cast<uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // The reverse of WideText's split: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200,
        // U+1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(static_cast<char32_t>(code), out);
  }
  return out;
}

}  // namespace faprobe
