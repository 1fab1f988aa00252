#include "terminal/console_key_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace faprobe {
namespace {

// The console's key events as the bytes a VT terminal sends: the escape
// key comes as ESC even when the console gives it no character, and keys
// without a character are known by their virtual-key code.
TEST(ConsoleKeyEventTest, KeysBecomeTheBytesOfAVtTerminal) {
  constexpr uint32_t kLeftCtrl = 0x0008;
  constexpr uint32_t kLeftAlt = 0x0002;
  constexpr uint32_t kShift = 0x0010;
  struct Case {
    const char* name;
    ConsoleKeyEvent key;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"a letter", {true, 1, 'a', 0x41, 0}, "a"},
      {"a letter held for three", {true, 3, 'b', 0x42, 0}, "bbb"},
      {"a release", {false, 1, 'a', 0x41, 0}, ""},
      {"Escape with its character", {true, 1, '\x1b', 0x1B, 0}, "\x1b"},
      {"Escape with no character", {true, 1, '\0', 0x1B, 0}, "\x1b"},
      {"Alt and a letter", {true, 1, 'x', 0x58, kLeftAlt}, "\x1bx"},
      {"Home", {true, 1, '\0', 0x24, 0}, "\x1b[H"},
      {"Shift and the up arrow", {true, 1, '\0', 0x26, kShift}, "\x1b[1;2A"},
      {"Delete", {true, 1, '\0', 0x2E, 0}, "\x1b[3~"},
      {"F1 and F12", {true, 1, '\0', 0x70, 0}, "\x1b[11~"},
      {"F12", {true, 1, '\0', 0x7B, kLeftCtrl}, "\x1b[24;5~"},
      {"Ctrl+2", {true, 1, '\0', '2', kLeftCtrl}, std::string(1, '\0')},
      {"Shift alone", {true, 1, '\0', 0x10, kShift}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = "<";
    AppendKeyEventBytes(c.key, bytes);
    EXPECT_EQ(bytes, "<" + c.bytes);
  }
}

}  // namespace
}  // namespace faprobe
