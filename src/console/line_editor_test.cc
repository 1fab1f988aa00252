/*
 * Types key sequences into a fresh LineEditor through ApplyKey and checks the line, the cursor,
 * the last Edit and the bell count. Scan builds the two-byte keys, and Type feeds a whole sequence
 * and returns the final state, so the tests compare end states and not the steps between.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace faprobe {
namespace {

// The braces list two characters, so the string has size 2 as ApplyKey requires; built from a C
// string it would end at the NUL and be empty.
std::string Scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

const std::string kHome = Scan(71);
const std::string kEnd = Scan(79);
const std::string kLeft = Scan(75);
const std::string kRight = Scan(77);
const std::string kDel = Scan(83);
const std::string kCtrlEnd = Scan(117);
const std::string kIns = Scan(82);

struct Typed {
  LineEditor editor;
  Edit last = Edit::kNone;
  int bells = 0;
};

Typed Type(const std::vector<std::string>& keys) {
  Typed typed;
  // `last` is overwritten by each key, and typing goes on after Enter or a break, so a sequence
  // that tests one of them must put it last.
  for (const std::string& key : keys) typed.last = ApplyKey(typed.editor, key, typed.bells);
  return typed;
}

TEST(LineEditorTest, KeysEditTheLineAndMoveTheCursor) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string line;
    std::size_t cursor;
  };
  const Case cases[] = {
      {"typing", {"a", "b", "c"}, "abc", 3},
      {"insert before the cursor", {"a", "c", kLeft, "b"}, "abc", 2},
      {"home and end", {"b", kHome, "a", kEnd, "c"}, "abc", 3},
      {"left stops at the start", {"a", kLeft, kLeft, "b"}, "ba", 1},
      {"right stops at the end", {"a", kRight, "b"}, "ab", 2},
      {"del takes the character at the cursor", {"a", "b", kHome, kDel}, "b", 0},
      {"del at the end does nothing", {"a", kDel}, "a", 1},
      {"backspace takes the one before", {"a", "b", "c", kLeft, "\x08"}, "ac", 1},
      {"backspace at the start does nothing", {"a", kHome, "\x08"}, "a", 0},
      {"ctrl+end cuts the rest", {"a", "b", "c", kHome, kRight, kCtrlEnd}, "a", 1},
      {"escape empties the line", {"a", "b", "\x1b", "c"}, "c", 1},
      {"ins overwrites", {"a", "b", "c", kHome, kIns, "x", "y"}, "xyc", 2},
      {"overwrite at the end appends", {"a", kIns, "b"}, "ab", 2},
      {"ins twice inserts again", {"a", kHome, kIns, kIns, "b"}, "ba", 1},
      {"tab is a character", {"\t"}, "\t", 1},
      {"other control keys do nothing", {"\x01", "\x0a", "\x1f", "a"}, "a", 1},
      {"bytes above 127 are characters", {"\x82", "\xff"}, "\x82\xff", 2},
      {"keys of other lengths do nothing", {"ab", "", Scan(59), "c"}, "c", 1},
  };
  for (const Case& c : cases) {
    const Typed typed = Type(c.keys);
    EXPECT_EQ(typed.editor.line, c.line) << c.name;
    EXPECT_EQ(typed.editor.cursor, c.cursor) << c.name;
    EXPECT_EQ(typed.last, Edit::kNone) << c.name;
    EXPECT_EQ(typed.bells, 0) << c.name;
  }
}

TEST(LineEditorTest, EnterFinishesAndBreakKeysBreak) {
  EXPECT_EQ(Type({"a", "\r"}).last, Edit::kEnter);
  EXPECT_EQ(Type({"a", "\x03"}).last, Edit::kBreak);
  EXPECT_EQ(Type({"a", Scan(0)}).last, Edit::kBreak);
  const Typed finished = Type({"a", "b", kLeft, "\r"});
  EXPECT_EQ(finished.editor.line, "ab");  // Enter takes the whole line, wherever the cursor
}

TEST(LineEditorTest, AFullLineRingsForEachCharacterItCannotTake) {
  std::vector<std::string> keys(kLineLimit, "x");
  // y and z find 255 characters and ring twice. Home puts the cursor at 0, where Backspace has
  // nothing to take; Del then leaves 254, so w goes in at the front without a bell.
  keys.insert(keys.end(), {"y", "z", kHome, "\x08", kDel, "w"});
  const Typed typed = Type(keys);
  EXPECT_EQ(typed.bells, 2);
  // After Del the line has room again for one.
  EXPECT_EQ(typed.editor.line, "w" + std::string(kLineLimit - 1, 'x'));
  // Overwriting in a full line needs no room.
  std::vector<std::string> overwrite(kLineLimit, "x");
  // Home has to come first: with the cursor at the end, overwriting turns into inserting, which a
  // full line refuses with a bell.
  overwrite.insert(overwrite.end(), {kHome, kIns, "o"});
  const Typed over = Type(overwrite);
  EXPECT_EQ(over.bells, 0);
  EXPECT_EQ(over.editor.line, "o" + std::string(kLineLimit - 1, 'x'));
}

}  // namespace
}  // namespace faprobe
