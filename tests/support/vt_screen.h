// A small VT terminal for tests: applies the bytes the renderer writes to a
// grid of cells and reports any byte or sequence it does not know, so a
// test sees both what the terminal would show and that nothing else was
// sent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace faprobe::test {

// The terminal's own colour (SGR 39, 49), told apart from every PC colour.
constexpr int kDefaultColor = -1;

struct VtCell {
  std::string glyph = " ";  // the UTF-8 character shown
  int foreground = 7;       // PC colour numbers 0-15, or kDefaultColor
  int background = 0;       // 0-7, or kDefaultColor
  bool blink = false;
  bool operator==(const VtCell&) const = default;
};

struct VtScreen {
  int rows = 25;
  int columns = 80;
  std::vector<VtCell> cells;  // rows x columns
  int row = 1;
  int column = 1;
  bool pendingWrap = false;  // a character went into the last column
  bool autowrap = true;
  bool cursorVisible = true;
  VtCell pen;   // colours of the next character
  int top = 1;  // the scrolling region (DECSTBM)
  int bottom = 25;
  int scrolls = 0;                  // times a line feed or wrap moved the contents up
  int regionScrolls = 0;            // rows scrolled up by SU within the region
  int wraps = 0;                    // times a character went on to the next row
  std::vector<std::string> faults;  // bytes a renderer must never send
};

VtScreen MakeVtScreen(int rows, int columns);
// Applies `bytes`: CUP, SGR (0, 5, 25, 30-37, 39, 40-47, 49, 90-97), ?7h/?7l,
// ?25h/?25l, DECSTBM, SU and UTF-8 characters. Anything else is noted in `faults`.
void ApplyVt(VtScreen& screen, std::string_view bytes);
VtCell& VtCellAt(VtScreen& screen, int row, int column);

// The pane that `tmux capture-pane -p -e -N` wrote: one line of UTF-8 text
// and SGR codes per row, the colours going on from line to line.
VtScreen VtScreenFromCapture(std::string_view capture, int rows, int columns);

// A screen model with every byte in every colour (byte b at cell b modulo
// 256, attribute 255 - 7 b modulo 256), the cursor at row 24, column 81.
Screen AllBytesScreen();

}  // namespace faprobe::test
