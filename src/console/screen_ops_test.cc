/*
 * Each test builds its own Screen, drives it through the public operations and compares cursor,
 * characters and attributes with literal values. No state is shared, so the tests can run in any
 * order. Where a case needs a cursor position or a row 25 cell that writing would not readily
 * give, the test sets the Screen's fields directly.
 */
#include "console/screen_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "support/raised_error.h"

namespace faprobe {
namespace {

// Gives exactly 80 characters, trailing blanks and NULs included, so callers can index or cut it
// without a length check.
std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (int c = 1; c <= kScreenColumns; ++c) {
    text.push_back(static_cast<char>(CellAt(screen, row, c).character));
  }
  return text;
}

Screen ClearedScreen() {
  Screen screen;
  ScreenClear(screen);
  return screen;
}

TEST(ScreenOps, FullRowThenLineEndLeavesNoEmptyRow) {
  Screen screen = ClearedScreen();
  // The 80th character fills the row and leaves the cursor at 81, still on row 1; the explicit
  // line end then uses up the pending wrap.
  ScreenWriteText(screen, std::string(80, 'x'));
  EXPECT_EQ(screen.row, 1);
  EXPECT_EQ(screen.column, 81);
  ScreenLineEnd(screen);
  EXPECT_EQ(screen.row, 2);
  EXPECT_EQ(screen.column, 1);
  ScreenWriteText(screen, "y");
  EXPECT_EQ(RowText(screen, 2).substr(0, 2), "y ");

  // An 81st character starts the next row by itself.
  Screen wrapped = ClearedScreen();
  ScreenWriteText(wrapped, std::string(81, 'x'));
  EXPECT_EQ(wrapped.row, 2);
  EXPECT_EQ(wrapped.column, 2);
  EXPECT_EQ(RowText(wrapped, 2)[0], 'x');
}

TEST(ScreenOps, LineEndOnRow24ScrollsTextAreaAndLeavesRow25) {
  Screen screen = ClearedScreen();
  // Placed through CellAt because the cursor does not go below row 24. Its odd character and
  // colour would reveal a scroll or blanking that reached row 25.
  CellAt(screen, 25, 1) = Cell{'Z', 0x4E};
  for (int r = 1; r <= 24; ++r) {
    ScreenWriteText(screen, std::string(1, static_cast<char>('A' + r - 1)));
    // No line end follows the letter on row 24, so rows 1 to 24 hold A to X unscrolled, and the
    // later line end causes the only scroll.
    if (r < 24) ScreenLineEnd(screen);
  }
  // Changed after the letters are written, so the new blank row must show 0x1E while the rows that
  // moved up keep 0x07.
  ScreenSetColor(screen, 14, 1);
  ScreenLineEnd(screen);
  EXPECT_EQ(screen.row, 24);
  EXPECT_EQ(screen.column, 1);
  EXPECT_EQ(RowText(screen, 1)[0], 'B');
  EXPECT_EQ(RowText(screen, 23)[0], 'X');
  EXPECT_EQ(CellAt(screen, 23, 1).attribute, 0x07);
  for (int c = 1; c <= kScreenColumns; ++c) {
    EXPECT_EQ(CellAt(screen, 24, c), (Cell{' ', 0x1E}));
  }
  EXPECT_EQ(CellAt(screen, 25, 1), (Cell{'Z', 0x4E}));
  EXPECT_EQ(RowText(screen, 25).substr(1), std::string(79, ' '));
}

TEST(ScreenOps, FitRule) {
  struct Case {
    int column;
    std::size_t length;
    bool lineEnd;
  };
  // Columns 61 and 62 sit on either side of the limit: they leave 20 and 19 cells for a length of
  // 20. Column 1 refuses even length 200, since a new row would give no more room.
  const Case cases[] = {
      {70, 20, true}, {61, 20, false}, {62, 20, true}, {1, 200, false},
      {81, 1, true},  {80, 1, false},  {81, 0, false}, {2, 80, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitRuleWantsLineEnd(c.column, c.length), c.lineEnd)
        << "column " << c.column << " length " << c.length;
  }
}

TEST(ScreenOps, NulAndOtherBytesAreCells) {
  Screen screen = ClearedScreen();
  ScreenSetColor(screen, 10, 0);
  // The braces build the string from a list of characters, so the NUL counts as one of the six
  // bytes instead of ending the text. ESC and backspace are plain cells here too.
  const std::string text{'a', '\0', 'b', '\x1b', '\x08', '\xff'};
  EXPECT_EQ(ScreenWriteText(screen, text), 0);
  EXPECT_EQ(screen.column, 7);
  for (int c = 1; c <= 6; ++c) {
    EXPECT_EQ(CellAt(screen, 1, c),
              (Cell{static_cast<uint8_t>(text[static_cast<std::size_t>(c - 1)]), 0x0A}));
  }
}

TEST(ScreenOps, ControlCharacters) {
  struct Case {
    const char* name;
    int row, column;  // cursor before
    uint8_t code;
    int wantRow, wantColumn;
  };
  const Case cases[] = {
      {"bell", 5, 10, 7, 5, 10},
      {"tab from 1", 5, 1, 9, 5, 9},
      {"tab from 9", 5, 9, 9, 5, 17},
      {"tab from 73", 5, 73, 9, 5, 81},
      {"tab on a full row", 5, 81, 9, 6, 9},
      {"line feed", 5, 10, 10, 6, 1},
      {"carriage return", 5, 10, 13, 6, 1},
      {"home", 5, 10, 11, 1, 1},
      {"right", 5, 10, 28, 5, 11},
      {"right from 80", 5, 80, 28, 6, 1},
      {"right from 80 on row 24", 24, 80, 28, 24, 80},
      {"left", 5, 10, 29, 5, 9},
      {"left from 1", 5, 1, 29, 4, 80},
      {"left from 1 on row 1", 1, 1, 29, 1, 1},
      {"left on a full row", 5, 81, 29, 5, 80},
      {"up", 5, 10, 30, 4, 10},
      {"up on row 1", 1, 10, 30, 1, 10},
      {"down", 5, 10, 31, 6, 10},
      {"down on row 24", 24, 10, 31, 24, 10},
  };
  for (const Case& c : cases) {
    Screen screen = ClearedScreen();
    // Gives the screen some content, so a cursor movement that erased or shifted cells would show
    // in the comparison below.
    ScreenWriteText(screen, "marker");
    const Screen before = screen;
    screen.row = c.row;
    screen.column = c.column;
    const bool bell = ScreenWriteChar(screen, c.code);
    EXPECT_EQ(bell, c.code == 7) << c.name;
    EXPECT_EQ(screen.row, c.wantRow) << c.name;
    EXPECT_EQ(screen.column, c.wantColumn) << c.name;
    // Tab is left out because it stores blanks; form feed, which also writes cells, has its own
    // test.
    if (c.code != 9) {
      EXPECT_EQ(screen.cells, before.cells) << c.name << " changed cells";
    }
  }
}

TEST(ScreenOps, TabWritesBlanksAndFormFeedClears) {
  Screen screen = ClearedScreen();
  ScreenWriteText(screen, "abcdefghij");
  // Back on top of the text: the tab then overwrites columns 3 to 8, c to h, and stops at 9,
  // leaving i and j.
  screen.column = 3;
  ScreenSetColor(screen, 12, 0);
  ScreenWriteChar(screen, 9);
  EXPECT_EQ(RowText(screen, 1).substr(0, 10), "ab      ij");
  EXPECT_EQ(CellAt(screen, 1, 3).attribute, 0x0C);

  ScreenSetColor(screen, 7, 4);
  ScreenWriteChar(screen, 12);
  EXPECT_EQ(screen.row, 1);
  EXPECT_EQ(screen.column, 1);
  for (int r = 1; r <= kScreenRows; ++r) {
    // Row 25 is included, unlike in scrolling. ASSERT stops at the first wrong cell instead of
    // reporting up to 2000 of them.
    for (int c = 1; c <= kScreenColumns; ++c) ASSERT_EQ(CellAt(screen, r, c), (Cell{' ', 0x47}));
  }
}

TEST(ScreenOps, SetColorAttributeBits) {
  struct Case {
    int foreground, background;
    uint8_t attribute;
  };
  // The pairs isolate the bit fields: background 15 keeps only its low three bits, giving 0x70,
  // and foreground 16 leaves just the blink bit, 0x80.
  const Case cases[] = {
      {7, 0, 0x07},  {15, 0, 0x0F}, {10, 0, 0x0A}, {0, 15, 0x70},
      {16, 0, 0x80}, {31, 0, 0x8F}, {23, 9, 0x97}, {14, 1, 0x1E},
  };
  for (const Case& c : cases) {
    Screen screen;
    ScreenSetColor(screen, c.foreground, c.background);
    EXPECT_EQ(screen.colorAttribute, c.attribute) << c.foreground << "," << c.background;
    EXPECT_EQ(screen.foreground, c.foreground);
    EXPECT_EQ(screen.background, c.background);
  }
}

TEST(ScreenOps, SetColorRefusesOutOfRangeWithError5) {
  // The first four pairs each step just past one limit while the other colour stays valid, so each
  // of the four comparisons is tested alone.
  const std::pair<int, int> refused[] = {{32, 0}, {7, 16}, {-1, 0}, {7, -1}, {255, 255}};
  for (const std::pair<int, int>& colors : refused) {
    Screen screen;
    EXPECT_EQ(test::RaisedError([&] { ScreenSetColor(screen, colors.first, colors.second); }), 5)
        << colors.first << "," << colors.second;
    // 0x07 is a new Screen's default. Had foreground 32 been applied before the check, the
    // attribute would be 0x80.
    EXPECT_EQ(screen.colorAttribute, 0x07);
  }
}

}  // namespace
}  // namespace faprobe
