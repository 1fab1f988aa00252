// The keys of a Windows console, read as its input records, turned into
// the bytes a VT terminal sends for them, so that the key decoder reads
// both hosts' keys alike. Plain data and no system call: the translation
// is tested on every host.
#pragma once

#include <cstdint>
#include <string>

namespace faprobe {

// A key event of a console input record: as the console gives it, with
// the character in the console's input code page (0 for a key that has
// none of its own), the virtual-key code and the control-key state.
struct ConsoleKeyEvent {
  bool down = false;
  uint16_t repeat = 1;
  char character = '\0';
  uint16_t virtualKey = 0;
  uint32_t controlState = 0;
};

// Appends the bytes of the event: its character (Alt and a character as
// ESC and the character), or for a key without one the VT sequence of a
// cursor, editing or function key, ESC for the Escape key (which some
// consoles give with no character), and NUL for Ctrl+2. A key's release
// and a key that sends nothing (Shift alone) append nothing.
void AppendKeyEventBytes(const ConsoleKeyEvent& key, std::string& bytes);

}  // namespace faprobe
