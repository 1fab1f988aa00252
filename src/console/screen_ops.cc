/*
 * Text reaches a Screen byte by byte: control codes move the cursor, ring, tab or clear, and other
 * bytes are stored as cells. Column 81 is a deferred wrap, because a full row ends only when
 * another cell is stored or a line end comes, so 80 characters and a line end advance one row, not
 * two. The current colour goes into cells as they are written or blanked; stored cells keep
 * theirs.
 */
#include "console/screen_ops.h"

#include <algorithm>

#include "base/error.h"

namespace faprobe {

namespace {

constexpr int kFullColumn = kScreenColumns + 1;  // 81: the row is full
constexpr int kTabWidth = 8;

void BlankRow(Screen& screen, int row) {
  for (int c = 1; c <= kScreenColumns; ++c) {
    CellAt(screen, row, c) = Cell{' ', screen.colorAttribute};
  }
}

void ScrollTextArea(Screen& screen) {
  const auto rowStart = [&screen](int row) {
    return screen.cells.begin() + static_cast<std::ptrdiff_t>(row - 1) * kScreenColumns;
  };
  // The ranges overlap, which a forward copy allows because the destination starts first. Row 25's
  // start is the exclusive end, so that row is not read.
  std::copy(rowStart(2), rowStart(kTextAreaRows + 1), rowStart(1));
  BlankRow(screen, kTextAreaRows);
}

}  // namespace

void ScreenLineEnd(Screen& screen) {
  screen.column = 1;
  if (screen.row < kTextAreaRows) {
    ++screen.row;
  } else {
    ScrollTextArea(screen);
  }
}

void ScreenPutCell(Screen& screen, uint8_t character) {
  // Without this, column 81 would index the first cell of the next row, and on row 24 that is row
  // 25.
  if (screen.column >= kFullColumn) ScreenLineEnd(screen);
  CellAt(screen, screen.row, screen.column) = Cell{character, screen.colorAttribute};
  ++screen.column;
}

bool ScreenWriteChar(Screen& screen, uint8_t character) {
  switch (character) {
    case 7:
      return true;
    case 9:
      // Blanks, at least one, up to the next of columns 9, 17, ..., 81.
      do {
        // From a full row the first blank wraps, so column 81 on row 5 ends at column 9 on row 6.
        ScreenPutCell(screen, ' ');
      } while ((screen.column - 1) % kTabWidth != 0);
      return false;
    case 10:
    case 13:
      ScreenLineEnd(screen);
      return false;
    case 11:
      screen.row = 1;
      screen.column = 1;
      return false;
    case 12:
      ScreenClear(screen);
      return false;
    case 28:
      // At column 80 or 81 the cursor moves to the next row; on row 24 it stays put, as moving
      // right does not scroll.
      if (screen.column < kScreenColumns) {
        ++screen.column;
      } else if (screen.row < kTextAreaRows) {
        ++screen.row;
        screen.column = 1;
      }
      return false;
    case 29:
      if (screen.column > kScreenColumns) {
        screen.column = kScreenColumns;
      } else if (screen.column > 1) {
        --screen.column;
      } else if (screen.row > 1) {
        --screen.row;
        screen.column = kScreenColumns;
      }
      return false;
    case 30:
      if (screen.row > 1) --screen.row;
      return false;
    case 31:
      if (screen.row < kTextAreaRows) ++screen.row;
      return false;
    default:
      ScreenPutCell(screen, character);
      return false;
  }
}

int ScreenWriteText(Screen& screen, std::string_view text) {
  int bells = 0;
  for (const char c : text) {
    if (ScreenWriteChar(screen, static_cast<uint8_t>(c))) ++bells;
  }
  return bells;
}

bool FitRuleWantsLineEnd(int column, std::size_t length) {
  // The clamp keeps a column above 81 from becoming a huge unsigned room. Column 62 leaves 19, so
  // length 20 wants a line end.
  return column > 1 && length > static_cast<std::size_t>(std::max(0, kFullColumn - column));
}

void ScreenClear(Screen& screen) {
  for (int r = 1; r <= kScreenRows; ++r) BlankRow(screen, r);
  screen.row = 1;
  screen.column = 1;
}

uint8_t ColorAttributeOf(int foreground, int background) {
  const int blink = foreground >= 16 ? 0x80 : 0;
  // Foreground 23 on background 9 gives 0x80, 0x10 and 0x07, together 0x97; the background's bit 3
  // is lost.
  return static_cast<uint8_t>(blink | ((background & 0x07) << 4) | (foreground & 0x0F));
}

void ScreenSetColor(Screen& screen, int foreground, int background, std::source_location where) {
  // Checked before the fields are assigned, so a refused colour leaves the screen as it was.
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    RaiseError(kIllegalFunctionCall, where);
  }
  screen.foreground = foreground;
  screen.background = background;
  screen.colorAttribute = ColorAttributeOf(foreground, background);
}

}  // namespace faprobe
