// Escape sequences of xterm, its followers (tmux, VTE, kitty), rxvt and the
// Linux console, in their CSI and SS3 forms with the xterm modifier
// parameter, and UTF-8 characters typed on a terminal.
#include "console/key_decoder.h"

#include <array>
#include <cstdint>

#include "console/terminal_render.h"

namespace faprobe {

namespace {

constexpr char kEsc = '\x1b';
// Longer than any key sequence: a run this long without its final byte is
// not a key and is dropped.
constexpr std::size_t kLongestSequence = 32;

// The scan codes of one key plain, with Shift, with Ctrl and with Alt.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes kUp{72, 72, 141, 152};
constexpr ScanCodes kDown{80, 80, 145, 160};
constexpr ScanCodes kLeft{75, 75, 115, 155};
constexpr ScanCodes kRight{77, 77, 116, 157};
constexpr ScanCodes kHome{71, 71, 119, 151};
constexpr ScanCodes kEnd{79, 79, 117, 159};
constexpr ScanCodes kPageUp{73, 73, 132, 153};
constexpr ScanCodes kPageDown{81, 81, 118, 161};
constexpr ScanCodes kInsert{82, 82, 146, 162};
constexpr ScanCodes kDelete{83, 83, 147, 163};
constexpr ScanCodes kShiftTab{15, 15, 15, 15};
constexpr std::array<ScanCodes, 12> kFunction = {{
    {59, 84, 94, 104},
    {60, 85, 95, 105},
    {61, 86, 96, 106},
    {62, 87, 97, 107},
    {63, 88, 98, 108},
    {64, 89, 99, 109},
    {65, 90, 100, 110},
    {66, 91, 101, 111},
    {67, 92, 102, 112},
    {68, 93, 103, 113},
    {133, 135, 137, 139},
    {134, 136, 138, 140},
}};

enum class Modifier { kNone, kShift, kCtrl, kAlt };

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl). The PC has
// one code per key and modifier; Ctrl wins over Alt, Alt over Shift.
Modifier ModifierOf(int parameter) {
  const int bits = parameter - 1;
  if (bits <= 0) return Modifier::kNone;
  if ((bits & 4) != 0) return Modifier::kCtrl;
  if ((bits & 2) != 0) return Modifier::kAlt;
  return Modifier::kShift;
}

std::string ScanKey(const ScanCodes& codes, Modifier modifier) {
  uint8_t code = codes.plain;
  switch (modifier) {
    case Modifier::kNone:
      break;
    case Modifier::kShift:
      code = codes.shift;
      break;
    case Modifier::kCtrl:
      code = codes.ctrl;
      break;
    case Modifier::kAlt:
      code = codes.alt;
      break;
  }
  return std::string{'\0', static_cast<char>(code)};
}

// The key of "ESC [ n ~" (VT220 editing and function keys).
const ScanCodes* TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return &kHome;
    case 2:
      return &kInsert;
    case 3:
      return &kDelete;
    case 4:
    case 8:
      return &kEnd;
    case 5:
      return &kPageUp;
    case 6:
      return &kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return &kFunction[static_cast<std::size_t>(n - 11)];
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return &kFunction[static_cast<std::size_t>(n - 12)];
    case 23:
    case 24:
      return &kFunction[static_cast<std::size_t>(n - 13)];
    default:
      return nullptr;
  }
}

// The key of a final letter of CSI or SS3 (cursor keys, Home, End, F1-F4).
const ScanCodes* LetterKey(char final) {
  switch (final) {
    case 'A':
      return &kUp;
    case 'B':
      return &kDown;
    case 'C':
      return &kRight;
    case 'D':
      return &kLeft;
    case 'H':
      return &kHome;
    case 'F':
      return &kEnd;
    case 'P':
      return &kFunction[0];  // NOLINT(readability-container-data-pointer): F1, as F2 to F4 below
    case 'Q':
      return &kFunction[1];
    case 'R':
      return &kFunction[2];
    case 'S':
      return &kFunction[3];
    case 'Z':
      return &kShiftTab;
    default:
      return nullptr;
  }
}

// The first two numbers of a parameter text "n;m" (missing ones are 1).
void ReadParameters(std::string_view text, int& first, int& second) {
  int values[2] = {-1, -1};
  std::size_t index = 0;
  for (char ch : text) {
    if (ch == ';') {
      if (++index == 2) break;
    } else if (ch >= '0' && ch <= '9') {
      const int digit = ch - '0';
      int& value = values[index];
      value = value < 0 ? digit : (value > 999 ? value : value * 10 + digit);
    }
  }
  first = values[0] < 0 ? 1 : values[0];
  second = values[1] < 0 ? 1 : values[1];
}

// The key of a complete sequence: ESC, its introducer ('[' or 'O'), the
// parameter text and the final byte. Unknown sequences give "".
std::string SequenceKey(char introducer, std::string_view parameters, char final) {
  // Private parameters ("ESC [ ? ...") are terminal reports, not keys.
  if (!parameters.empty() && parameters[0] >= '<') return {};
  int first = 1;
  int second = 1;
  ReadParameters(parameters, first, second);
  if (introducer == 'O') {
    // SS3: application cursor keys, F1-F4, rxvt's Ctrl+arrows, keypad Enter.
    // A modifier comes as the last parameter when there is one.
    const Modifier modifier =
        ModifierOf(parameters.find(';') == std::string_view::npos ? first : second);
    if (final == 'M') return "\r";
    if (final >= 'a' && final <= 'd') {
      return ScanKey(*LetterKey(static_cast<char>(final - 'a' + 'A')), Modifier::kCtrl);
    }
    const ScanCodes* key = LetterKey(final);
    return key == nullptr || final == 'Z' ? std::string{} : ScanKey(*key, modifier);
  }
  switch (final) {
    case '~':
    case '$':
    case '^':
    case '@': {
      // rxvt marks Shift with '$', Ctrl with '^' and both with '@'.
      const ScanCodes* key = TildeKey(first);
      if (key == nullptr) return {};
      Modifier modifier = ModifierOf(second);
      if (final == '$') modifier = Modifier::kShift;
      if (final == '^' || final == '@') modifier = Modifier::kCtrl;
      return ScanKey(*key, modifier);
    }
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift+arrows
      if (!parameters.empty()) return {};
      return ScanKey(*LetterKey(static_cast<char>(final - 'a' + 'A')), Modifier::kShift);
    default: {
      const ScanCodes* key = LetterKey(final);
      return key == nullptr ? std::string{} : ScanKey(*key, ModifierOf(second));
    }
  }
}

// ESC followed by '[' or 'O' at bytes[0..1].
DecodedKey DecodeSequence(std::string_view bytes, bool complete) {
  const char introducer = bytes[1];
  const auto unfinished = [&](std::size_t taken) {
    // Without the rest the sequence is no key: swallowed whole once no
    // further byte comes, or when it runs longer than any key.
    if (complete || taken >= kLongestSequence) return DecodedKey{"", taken};
    return DecodedKey{"", 0};
  };
  std::size_t i = 2;
  if (introducer == '[' && bytes.size() > 2 && bytes[2] == '[') {
    // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
    if (bytes.size() < 4) return unfinished(bytes.size());
    const char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E') {
      return {ScanKey(kFunction[static_cast<std::size_t>(letter - 'A')], Modifier::kNone), 4};
    }
    return {"", letter >= 0x40 && letter <= 0x7E ? 4u : 3u};
  }
  // Parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, a final byte
  // 0x40-0x7E. rxvt's '$' after the parameters is its final byte.
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const std::string_view parameters = bytes.substr(2, i - 2);
  if (i < bytes.size() && bytes[i] == '$' && introducer == '[') {
    return {SequenceKey(introducer, parameters, '$'), i + 1};
  }
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i == bytes.size()) return unfinished(i);
  const char final = bytes[i];
  if (final < 0x40 || final > 0x7E) {
    // A byte that belongs to no sequence ends the broken one; it is the
    // next key.
    return {"", i};
  }
  const bool intermediates = i > 2 + parameters.size();
  return {intermediates ? std::string{} : SequenceKey(introducer, parameters, final), i + 1};
}

// The length of a UTF-8 character from its first byte; 0 when it starts none.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

DecodedKey DecodeHighByte(std::string_view bytes, bool complete) {
  const std::size_t length = Utf8Length(static_cast<unsigned char>(bytes[0]));
  DecodedKey single{std::string(1, bytes[0]), 1};
  if (length == 0) return single;  // not UTF-8: the byte as the terminal sent it
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return complete ? single : DecodedKey{"", 0};
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return single;
  }
  // Back to the code page 437 byte. The glyphs of the control bytes are
  // not turned back: a typed heart must not act as Ctrl+C.
  const std::string_view character = bytes.substr(0, length);
  for (int code = 0x80; code <= 0xFF; ++code) {
    if (Cp437Glyph(static_cast<uint8_t>(code)) == character) {
      return {std::string(1, static_cast<char>(code)), length};
    }
  }
  return {"", length};  // a character the board's code page does not have
}

}  // namespace

DecodedKey DecodeKey(std::string_view bytes, bool complete) {
  if (bytes.empty()) return {};
  const char first = bytes[0];
  if (first == kEsc) {
    if (bytes.size() == 1) return complete ? DecodedKey{"\x1b", 1} : DecodedKey{"", 0};
    if (bytes[1] == '[' || bytes[1] == 'O') return DecodeSequence(bytes, complete);
    return {"\x1b", 1};  // ESC, then a key of its own
  }
  switch (first) {
    case '\r':
    case '\n':
      return {"\r", 1};
    case '\x7f':
    case '\b':
      return {"\b", 1};
    case '\0':
      return {std::string{'\0', '\x03'}, 1};  // Ctrl+@ as on the PC
    default:
      break;
  }
  if (static_cast<unsigned char>(first) >= 0x80) return DecodeHighByte(bytes, complete);
  return {std::string(1, first), 1};
}

}  // namespace faprobe
