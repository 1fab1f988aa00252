// The renderer: the cells that differ between what the terminal shows and
// what the screen model holds, drawn as code page 437 glyphs in UTF-8 with
// the 16 PC colours.
//
// Terminal sizes: the screen is the terminal's top-left 80x25 cells. On a
// terminal with fewer rows or columns the part of the screen that fits is
// drawn and the rest is left out (nothing is folded or shifted); the cursor
// is kept inside the terminal. When the size changes, the caller draws the
// next frame with `shown` null, since cells outside the old size were never
// drawn.
//
// The cursor's visibility is the caller's: a frame neither hides nor shows
// it, so a cursor shown while a line is typed stays shown.
//
// Line wrap: every frame that draws cells turns the terminal's autowrap off
// (DECAWM) while drawing and back on at its end, and the cursor is placed
// with CUP before each run of cells, so a character in column 80 of row 25
// never makes the terminal wrap or scroll.
#include "console/terminal_render.h"

#include <algorithm>
#include <array>

namespace faprobe {

namespace {

void AppendNumber(int n, std::string& out) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && count < 12);
  while (count > 0) out.push_back(digits[--count]);
}

void AppendCursorMove(int row, int column, std::string& out) {
  out += "\x1b[";
  AppendNumber(row, out);
  out.push_back(';');
  AppendNumber(column, out);
  out.push_back('H');
}

// The SGR sequence of a cell attribute: bits 0-3 the foreground (8 to 15 as
// the bright colours 90-97), bits 4-6 the background, bit 7 blink. Always
// from a reset, so no attribute of an earlier code lingers.
void AppendColor(uint8_t attribute, std::string& out) {
  // PC colour order (blue first) to ANSI order (red first).
  static constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  out += "\x1b[0;";
  AppendNumber((foreground < 8 ? 30 : 90) + kAnsi[static_cast<std::size_t>(foreground & 7)], out);
  out.push_back(';');
  AppendNumber(40 + kAnsi[static_cast<std::size_t>(background)], out);
  if ((attribute & 0x80) != 0) out += ";5";
  out.push_back('m');
}

// What is left of an attribute without colours: a bright foreground (8 to
// 15) and a background other than black, as 0x0F and 0x70 on 0x07.
int WithoutColours(uint8_t attribute) {
  return 0x07 | (attribute & 0x08) | ((attribute & 0x70) != 0 ? 0x70 : 0);
}

// The SGR sequence of such an attribute: the terminal's default colours,
// bold for the bright foreground and reverse for the background, so what
// stands out still does.
void AppendAttributes(int attribute, std::string& out) {
  out += "\x1b[0";
  if ((attribute & 0x08) != 0) out += ";1";
  if ((attribute & 0x70) != 0) out += ";7";
  out.push_back('m');
}

bool SameRow(const Screen& a, int rowOfA, const Screen& b, int rowOfB) {
  for (int c = 1; c <= kScreenColumns; ++c) {
    if (!(CellAt(a, rowOfA, c) == CellAt(b, rowOfB, c))) return false;
  }
  return true;
}

// How many rows the text area moved up since `shown`: the smallest n for
// which rows 1 to 24 - n of `target` are rows 1 + n to 24 of `shown`; 0
// when the text area did not scroll (or did not change).
int ScrolledRows(const Screen& shown, const Screen& target) {
  bool changed = false;
  for (int r = 1; r <= kTextAreaRows && !changed; ++r) changed = !SameRow(target, r, shown, r);
  if (!changed) return 0;
  for (int n = 1; n < kTextAreaRows; ++n) {
    bool moved = true;
    for (int r = 1; r + n <= kTextAreaRows && moved; ++r) moved = SameRow(target, r, shown, r + n);
    if (moved) return n;
  }
  return 0;
}

int ChangedCells(const Screen& shown, const Screen& target) {
  int count = 0;
  for (std::size_t i = 0; i < target.cells.size(); ++i)
    count += shown.cells[i] == target.cells[i] ? 0 : 1;
  return count;
}

// The codes that give the terminal a cell's attribute: its colours, or
// with `noColor` only what stands for them (bold, reverse).
void AppendCellAttribute(uint8_t attribute, bool noColor, std::string& out) {
  if (noColor) {
    AppendAttributes(WithoutColours(attribute), out);
  } else {
    AppendColor(attribute, out);
  }
}

}  // namespace

void RenderFrame(const Screen* shown, const Screen& target, int terminalRows, int terminalColumns,
                 std::string& out, bool noColor) {
  const int rows = std::clamp(terminalRows, 0, kScreenRows);
  const int columns = std::clamp(terminalColumns, 0, kScreenColumns);
  if (rows == 0 || columns == 0) return;

  bool drawing = false;
  int atRow = 0;  // where the terminal's cursor stands; 0: not known
  int atColumn = 0;
  int attribute = -1;  // the terminal's current colours; -1: not known

  // A scrolled text area is scrolled on the terminal too (rows 1 to 24 as
  // the scrolling region, row 25 stays), and only the rows that came in
  // are drawn, when that costs less than drawing every moved cell. Only on
  // a terminal that shows the whole text area; on a wider one the cells
  // right of column 80, which are not the screen's, move up with it.
  Screen base;  // what the terminal shows before the cells are drawn
  std::array<bool, kScreenRows + 1> unknownRow{};
  if (shown != nullptr) {
    base = *shown;
    const int scrolled =
        rows >= kTextAreaRows && columns == kScreenColumns ? ScrolledRows(*shown, target) : 0;
    if (scrolled > 0 && scrolled * kScreenColumns < ChangedCells(*shown, target)) {
      out += "\x1b[?7l\x1b[1;24r\x1b[";
      AppendNumber(scrolled, out);
      out += "S\x1b[r";
      drawing = true;
      for (int r = 1; r + scrolled <= kTextAreaRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c)
          CellAt(base, r, c) = CellAt(*shown, r + scrolled, c);
      }
      for (int r = kTextAreaRows - scrolled + 1; r <= kTextAreaRows; ++r)
        unknownRow[static_cast<std::size_t>(r)] = true;
    }
  }

  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const Cell& cell = CellAt(target, r, c);
      if (shown != nullptr && !unknownRow[static_cast<std::size_t>(r)] &&
          CellAt(base, r, c) == cell) {
        continue;
      }
      if (!drawing) {
        out += "\x1b[?7l";
        drawing = true;
      }
      if (atRow != r || atColumn != c) AppendCursorMove(r, c, out);
      const int shownAttribute = noColor ? WithoutColours(cell.attribute) : cell.attribute;
      if (attribute != shownAttribute) {
        AppendCellAttribute(cell.attribute, noColor, out);
        attribute = shownAttribute;
      }
      out += Cp437Glyph(cell.character);
      atRow = r;
      // With autowrap off the cursor stays on the last column.
      atColumn = c < kScreenColumns && c < terminalColumns ? c + 1 : 0;
    }
  }
  // The colours go back to the terminal's own, so nothing written outside
  // a frame (the error report) takes the last cell's colours.
  if (drawing) out += "\x1b[0m\x1b[?7h";

  // Column 81 (the row is full) shows on column 80.
  const int cursorRow = std::clamp(target.row, 1, rows);
  const int cursorColumn = std::clamp(target.column, 1, columns);
  const bool cursorMoved =
      shown == nullptr || shown->row != target.row || shown->column != target.column;
  if (drawing || cursorMoved) AppendCursorMove(cursorRow, cursorColumn, out);
}

}  // namespace faprobe
