#include "console/line_editor.h"

#include <cstdint>

namespace faprobe {

namespace {

// A key of two bytes: NUL and a scan code.
Edit ApplyScanKey(LineEditor& editor, uint8_t scanCode) {
  std::string& line = editor.line;
  std::size_t& cursor = editor.cursor;
  switch (scanCode) {
    case 0:  // Ctrl+Break
      return Edit::kBreak;
    case 71:  // Home
      cursor = 0;
      break;
    case 79:  // End
      cursor = line.size();
      break;
    case 75:  // Left
      if (cursor > 0) --cursor;
      break;
    case 77:  // Right
      if (cursor < line.size()) ++cursor;
      break;
    case 83:  // Del
      if (cursor < line.size()) line.erase(cursor, 1);
      break;
    case 117:  // Ctrl+End: delete to the end of the line
      line.erase(cursor);
      break;
    case 82:  // Ins: insert or overwrite
      editor.overwrite = !editor.overwrite;
      break;
    default:
      break;
  }
  return Edit::kNone;
}

// A key of one byte: Enter, Ctrl+C, ESC, Backspace, another control key
// (which does nothing), or a character for the line.
Edit ApplyCharacterKey(LineEditor& editor, uint8_t code, int& bells) {
  std::string& line = editor.line;
  std::size_t& cursor = editor.cursor;
  switch (code) {
    case 13:
      return Edit::kEnter;
    case 3:
      return Edit::kBreak;
    case 27:
      line.clear();
      cursor = 0;
      return Edit::kNone;
    case 8:
      if (cursor > 0) line.erase(--cursor, 1);
      return Edit::kNone;
    default:
      break;
  }
  if (code < 32 && code != 9) return Edit::kNone;
  if (editor.overwrite && cursor < line.size()) {
    line[cursor++] = static_cast<char>(code);
  } else if (line.size() >= kLineLimit) {
    ++bells;
  } else {
    line.insert(cursor++, 1, static_cast<char>(code));
  }
  return Edit::kNone;
}

}  // namespace

Edit ApplyKey(LineEditor& editor, const std::string& key, int& bells) {
  if (key.size() == 2 && key[0] == '\0') return ApplyScanKey(editor, static_cast<uint8_t>(key[1]));
  if (key.size() != 1) return Edit::kNone;
  return ApplyCharacterKey(editor, static_cast<uint8_t>(key[0]), bells);
}

}  // namespace faprobe
