#include "terminal/console_key_event.h"

#include <string>

namespace faprobe {

namespace {

// The virtual-key codes and control-key states of the console's key
// events, as the Windows headers number them.
constexpr uint16_t kEscapeKey = 0x1B;
constexpr uint16_t kPageUpKey = 0x21;
constexpr uint16_t kPageDownKey = 0x22;
constexpr uint16_t kEndKey = 0x23;
constexpr uint16_t kHomeKey = 0x24;
constexpr uint16_t kLeftKey = 0x25;
constexpr uint16_t kUpKey = 0x26;
constexpr uint16_t kRightKey = 0x27;
constexpr uint16_t kDownKey = 0x28;
constexpr uint16_t kInsertKey = 0x2D;
constexpr uint16_t kDeleteKey = 0x2E;
constexpr uint16_t kF1Key = 0x70;
constexpr uint16_t kF12Key = 0x7B;
constexpr uint32_t kRightAlt = 0x0001;
constexpr uint32_t kLeftAlt = 0x0002;
constexpr uint32_t kRightCtrl = 0x0004;
constexpr uint32_t kLeftCtrl = 0x0008;
constexpr uint32_t kShift = 0x0010;

// The VT terminal's parameter for the modifiers held: 1 + Shift 1, Alt 2,
// Ctrl 4; 1 for none.
int ModifierParameter(uint32_t state) {
  int parameter = 1;
  if ((state & kShift) != 0) parameter += 1;
  if ((state & (kLeftAlt | kRightAlt)) != 0) parameter += 2;
  if ((state & (kLeftCtrl | kRightCtrl)) != 0) parameter += 4;
  return parameter;
}

// "ESC [ final" or "ESC [ 1 ; m final" for the cursor keys, Home and End.
void Cursor(char final, int modifiers, std::string& bytes) {
  bytes += "\x1b[";
  if (modifiers != 1) {
    bytes += "1;";
    bytes += std::to_string(modifiers);
  }
  bytes += final;
}

// "ESC [ n ~" or "ESC [ n ; m ~" for the editing and function keys.
void Tilde(int number, int modifiers, std::string& bytes) {
  bytes += "\x1b[";
  bytes += std::to_string(number);
  if (modifiers != 1) {
    bytes += ';';
    bytes += std::to_string(modifiers);
  }
  bytes += '~';
}

// The bytes of a key without a character of its own; false for a key that
// sends none (Shift alone, for one).
bool SpecialKey(uint16_t key, int modifiers, std::string& bytes) {
  static constexpr char kCursorFinals[] = {'H', 'F'};  // Home, End
  switch (key) {
    case kUpKey:
      Cursor('A', modifiers, bytes);
      return true;
    case kDownKey:
      Cursor('B', modifiers, bytes);
      return true;
    case kRightKey:
      Cursor('C', modifiers, bytes);
      return true;
    case kLeftKey:
      Cursor('D', modifiers, bytes);
      return true;
    case kHomeKey:
    case kEndKey:
      Cursor(kCursorFinals[key == kEndKey ? 1 : 0], modifiers, bytes);
      return true;
    case kInsertKey:
      Tilde(2, modifiers, bytes);
      return true;
    case kDeleteKey:
      Tilde(3, modifiers, bytes);
      return true;
    case kPageUpKey:
      Tilde(5, modifiers, bytes);
      return true;
    case kPageDownKey:
      Tilde(6, modifiers, bytes);
      return true;
    default:
      break;
  }
  // F1 to F12 as an xterm sends them.
  static constexpr int kFunctionNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  if (key >= kF1Key && key <= kF12Key) {
    Tilde(kFunctionNumbers[key - kF1Key], modifiers, bytes);
    return true;
  }
  return false;
}

}  // namespace

void AppendKeyEventBytes(const ConsoleKeyEvent& key, std::string& bytes) {
  if (!key.down) return;
  const bool alt = (key.controlState & (kLeftAlt | kRightAlt)) != 0;
  const bool ctrl = (key.controlState & (kLeftCtrl | kRightCtrl)) != 0;
  const int count = key.repeat == 0 ? 1 : key.repeat;
  for (int i = 0; i < count; ++i) {
    if (key.character != '\0') {
      if (alt && !ctrl) bytes += '\x1b';  // Alt and a character, as a VT terminal sends it
      bytes += key.character;
    } else if (key.virtualKey == kEscapeKey) {
      bytes += '\x1b';  // a console that gives ESC with no character
    } else if (!SpecialKey(key.virtualKey, ModifierParameter(key.controlState), bytes) &&
               key.virtualKey == '2' && ctrl) {
      bytes += '\0';  // Ctrl+2 (Ctrl+@) is NUL
    }
  }
}

}  // namespace faprobe
