/*
 * Converts between code page 437 and UTF-8 through one table indexed by byte value. Going to UTF-8
 * is a direct lookup; going back searches the table's upper half for a glyph that matches at the
 * current position. Both directions pass bytes below 0x80 through unchanged, so the control glyphs
 * are reached only through Cp437Glyph.
 */
#include "base/cp437.h"

#include <array>

namespace faprobe {

namespace {

// Code page 437 as UTF-8, byte 0x00 to 0xFF. The control bytes have the
// glyphs the PC screen shows for them.
constexpr std::array<std::string_view, 256> kCp437 = {
    " ", "☺", "☻",  "♥",      "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼", "►",  "◄",
    "↕", "‼", "¶",  "§",      "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼", " ", "!", "\"", "#",
    "$", "%", "&",  "'",      "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2", "3", "4",  "5",
    "6", "7", "8",  "9",      ":", ";", "<", "=", ">", "?", "@", "A", "B", "C", "D", "E", "F",  "G",
    "H", "I", "J",  "K",      "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",  "Y",
    "Z", "[", "\\", "]",      "^", "_", "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j",  "k",
    "l", "m", "n",  "o",      "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}",
    "~", "⌂", "Ç",  "ü",      "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä",  "Å",
    "É", "æ", "Æ",  "ô",      "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á",  "í",
    "ó", "ú", "ñ",  "Ñ",      "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", "░", "▒", "▓",  "│",
    "┤", "╡", "╢",  "╖",      "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─",  "┼",
    "╞", "╟", "╚",  "╔",      "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓",  "╫",
    "╪", "┘", "┌",  "█",      "▄", "▌", "▐", "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ",  "Θ",
    "Ω", "δ", "∞",  "φ",      "ε", "∩", "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·",  "√",
    "ⁿ", "²", "■",  "\u00A0",
};

}  // namespace

std::string_view Cp437Glyph(uint8_t character) { return kCp437[character]; }

// Appends to out without clearing it, unlike Utf8AsCp437.
void AppendCp437AsUtf8(std::string_view text, std::string& out) {
  for (const char c : text) {
    // Where char is signed, a high byte is negative; without the cast it would pass the test below
    // as ASCII.
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += kCp437[byte];
    }
  }
}

bool Utf8AsCp437(std::string_view utf8, std::string& out) {
  out.clear();
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[at]);
    if (lead < 0x80) {
      out += utf8[at++];
      continue;
    }
    bool matched = false;
    for (std::size_t byte = 0x80; byte <= 0xFF && !matched; ++byte) {
      const std::string_view glyph = kCp437[byte];
      // Near the end substr returns fewer bytes than the glyph has, so a cut-off sequence such as
      // a final C3 matches nothing.
      if (utf8.substr(at, glyph.size()) == glyph) {
        out += static_cast<char>(byte);
        at += glyph.size();
        matched = true;
      }
    }
    // On failure out keeps what was converted so far: "caf" followed by a lone C3 leaves "caf".
    if (!matched) return false;
  }
  return true;
}

bool HasHighBytes(std::string_view text) {
  for (const char c : text) {
    if (static_cast<uint8_t>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace faprobe
