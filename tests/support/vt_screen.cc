/*
 * Plays terminal output onto a grid of cells in VtScreen, which also holds the cursor, pen,
 * region, counters and faults. ApplyVt splits the bytes: a CSI sequence goes to Csi, which passes
 * colour codes on to Sgr, and a character goes to Print. Unknown input is noted as a fault and
 * reading goes on. Rows and columns count from 1, and MakeVtScreen has to size the grid before
 * anything is applied. VtScreenFromCapture feeds a tmux capture through the same path, row by row.
 */
#include "support/vt_screen.h"

#include <array>
#include <cstddef>
#include <utility>

namespace faprobe::test {

namespace {

// ANSI colour order (red first) to PC order (blue first).
constexpr std::array<int, 8> kPcColor = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto ch = static_cast<unsigned char>(c);
    if (ch < 0x20 || ch >= 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      text += "\\x";
      text.push_back(kHex[ch >> 4]);
      text.push_back(kHex[ch & 15]);
    } else {
      text.push_back(static_cast<char>(ch));
    }
  }
  return text;
}

// Drops the cells of the first row and lets resize add a blank row, 7 on 0, at the end, so the
// grid keeps its size.
void ScrollUp(VtScreen& screen) {
  screen.cells.erase(screen.cells.begin(), screen.cells.begin() + screen.columns);
  screen.cells.resize(
      static_cast<std::size_t>(screen.rows) * static_cast<std::size_t>(screen.columns), VtCell{});
  ++screen.scrolls;
}

// Wrapping is deferred: a glyph in column 80 of 80 leaves the cursor there and sets pendingWrap,
// and only the next glyph moves to the next row. With autowrap off that glyph overwrites column 80
// instead. Filling the last cell therefore scrolls nothing by itself.
void Print(VtScreen& screen, std::string glyph) {
  if (screen.pendingWrap && screen.autowrap) {
    ++screen.wraps;
    screen.column = 1;
    if (screen.row == screen.rows)
      ScrollUp(screen);
    else
      ++screen.row;
  }
  screen.pendingWrap = false;
  VtCell& cell = VtCellAt(screen, screen.row, screen.column);
  cell = screen.pen;
  cell.glyph = std::move(glyph);
  if (screen.column < screen.columns) {
    ++screen.column;
  } else {
    screen.pendingWrap = true;
  }
}

// Applies the codes from left to right: 0;5;31 resets the pen, turns blink on and sets the
// foreground to kPcColor[1], which is 4; 91 would give 8 + 4 = 12. A missing number counts as 0,
// so an empty list resets. The parameters must be digits and semicolons, which Csi ensures.
void Sgr(VtScreen& screen, std::string_view parameters) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = parameters.find(';', start);
    const std::string_view text = parameters.substr(start, end - start);
    int n = 0;
    for (char ch : text) n = n * 10 + (ch - '0');
    if (n == 0)
      screen.pen = VtCell{" ", kDefaultColor, kDefaultColor, false};
    else if (n == 5)
      screen.pen.blink = true;
    else if (n == 25)
      screen.pen.blink = false;
    else if (n == 39)
      screen.pen.foreground = kDefaultColor;
    else if (n == 49)
      screen.pen.background = kDefaultColor;
    else if (n >= 30 && n <= 37)
      screen.pen.foreground = kPcColor[static_cast<std::size_t>(n - 30)];
    else if (n >= 90 && n <= 97)
      screen.pen.foreground = 8 + kPcColor[static_cast<std::size_t>(n - 90)];
    else if (n >= 40 && n <= 47)
      screen.pen.background = kPcColor[static_cast<std::size_t>(n - 40)];
    else
      screen.faults.push_back("SGR " + std::string(text));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// The numbers of "t;b" (0 for one that is missing).
std::pair<int, int> TwoNumbers(std::string_view parameters) {
  int first = 0;
  int second = 0;
  const std::size_t semicolon = parameters.find(';');
  for (char ch : parameters.substr(0, semicolon)) first = first * 10 + (ch - '0');
  if (semicolon != std::string_view::npos) {
    for (char ch : parameters.substr(semicolon + 1)) second = second * 10 + (ch - '0');
  }
  return {first, second};
}

// One CSI sequence starting at bytes[i] (the ESC); returns its length.
std::size_t Csi(VtScreen& screen, std::string_view bytes, std::size_t i) {
  std::size_t j = i + 2;
  while (j < bytes.size() &&
         ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' || bytes[j] == '?')) {
    ++j;
  }
  // Without a final byte the rest of the input is consumed, which ends ApplyVt's loop. A sequence
  // cut between two calls is not joined up.
  if (j == bytes.size()) {
    screen.faults.push_back("unfinished " + Printable(bytes.substr(i)));
    return bytes.size() - i;
  }
  const std::string_view parameters = bytes.substr(i + 2, j - i - 2);
  const char final = bytes[j];
  const std::string sequence = std::string(parameters) + final;
  if (sequence == "?7l")
    screen.autowrap = false;
  else if (sequence == "?7h")
    screen.autowrap = true;
  else if (sequence == "?25l")
    screen.cursorVisible = false;
  else if (sequence == "?25h")
    screen.cursorVisible = true;
  else if (final == 'm' && parameters.find('?') == std::string_view::npos)
    Sgr(screen, parameters);
  else if (final == 'r' && parameters.find('?') == std::string_view::npos) {
    // A missing bound means the screen's edge. A region needs at least two rows; otherwise it is
    // noted and the whole screen taken. The cursor goes home either way.
    const auto [t, b] = TwoNumbers(parameters);
    screen.top = t < 1 ? 1 : t;
    screen.bottom = b < 1 || b > screen.rows ? screen.rows : b;
    if (screen.top >= screen.bottom) {
      screen.faults.push_back("bad region " + std::string(parameters));
      screen.top = 1;
      screen.bottom = screen.rows;
    }
    screen.row = 1;
    screen.column = 1;
    screen.pendingWrap = false;
  } else if (final == 'S' && parameters.find_first_of("?;") == std::string_view::npos) {
    int n = TwoNumbers(parameters).first;
    if (n < 1) n = 1;
    for (int k = 0; k < n; ++k) {
      // From top to bottom, so that each row is copied up before it is overwritten. The freed
      // bottom row takes the pen's colours but not its blink.
      for (int r = screen.top; r < screen.bottom; ++r) {
        for (int c = 1; c <= screen.columns; ++c)
          VtCellAt(screen, r, c) = VtCellAt(screen, r + 1, c);
      }
      for (int c = 1; c <= screen.columns; ++c) {
        VtCellAt(screen, screen.bottom, c) =
            VtCell{" ", screen.pen.foreground, screen.pen.background, false};
      }
      ++screen.regionScrolls;
    }
  } else if (final == 'H' && parameters.find('?') == std::string_view::npos) {
    const std::size_t semicolon = parameters.find(';');
    int r = 0;
    int c = 0;
    for (char ch : parameters.substr(0, semicolon)) r = r * 10 + (ch - '0');
    if (semicolon != std::string_view::npos) {
      for (char ch : parameters.substr(semicolon + 1)) c = c * 10 + (ch - '0');
    }
    // Missing or zero numbers become 1 and too large ones the last row or column: "99;" on 25x80
    // gives row 25, column 1.
    screen.row = r < 1 ? 1 : (r > screen.rows ? screen.rows : r);
    screen.column = c < 1 ? 1 : (c > screen.columns ? screen.columns : c);
    // A wrap still pending would carry the next glyph away from the position just set.
    screen.pendingWrap = false;
  } else {
    screen.faults.push_back("sequence " + Printable(bytes.substr(i, j + 1 - i)));
  }
  return j + 1 - i;
}

// 0 marks a byte that cannot start a character: a continuation byte, C0 and C1 (overlong forms
// only) and F5 upwards (beyond U+10FFFF).
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

VtScreen MakeVtScreen(int rows, int columns) {
  VtScreen screen;
  screen.rows = rows;
  screen.columns = columns;
  screen.cells.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  return screen;
}

// Row 2, column 3 of 80 columns is index 1 * 80 + 2 = 82. The position is not checked, so callers
// must keep it within the grid.
VtCell& VtCellAt(VtScreen& screen, int row, int column) {
  return screen.cells[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(screen.columns) +
                      static_cast<std::size_t>(column - 1)];
}

void ApplyVt(VtScreen& screen, std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    if (ch == 0x1B) {
      if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i += Csi(screen, bytes, i);
      } else {
        screen.faults.push_back("ESC not starting CSI at " + std::to_string(i));
        ++i;
      }
      continue;
    }
    // Line feed and carriage return are faults too: the input has to place the cursor with CUP.
    if (ch < 0x20 || ch == 0x7F) {
      screen.faults.push_back("control byte " + Printable(bytes.substr(i, 1)));
      ++i;
      continue;
    }
    const std::size_t length = Utf8Length(ch);
    bool valid = length > 0 && i + length <= bytes.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    }
    if (!valid) {
      screen.faults.push_back("bad UTF-8 at " + std::to_string(i));
      // Only one byte is skipped, so reading picks up again at the next valid lead byte.
      ++i;
      continue;
    }
    if (ch == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0) {
      screen.faults.push_back("C1 control at " + std::to_string(i));  // U+0080-U+009F
    }
    Print(screen, std::string(bytes.substr(i, length)));
    i += length;
  }
}

VtScreen VtScreenFromCapture(std::string_view capture, int rows, int columns) {
  VtScreen screen = MakeVtScreen(rows, columns);
  // The pen starts in the terminal's own colours, but cells beyond the end of a captured line keep
  // VtCell's 7 on 0.
  screen.pen = VtCell{" ", kDefaultColor, kDefaultColor, false};
  int row = 1;
  while (!capture.empty() && row <= rows) {
    const std::size_t end = capture.find('\n');
    screen.row = row++;
    screen.column = 1;
    // A row filled to its last column leaves a wrap pending, which would push the next line's
    // first glyph one row down.
    screen.pendingWrap = false;
    ApplyVt(screen, capture.substr(0, end));
    if (end == std::string_view::npos) break;
    capture.remove_prefix(end + 1);
  }
  return screen;
}

Screen AllBytesScreen() {
  Screen screen;
  for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
    // Both values repeat every 256 cells, and as 7 is odd, 256 cells in a row hold every attribute
    // once. Cell 40 gets character 40 and attribute 255 - 280 % 256 = 231.
    screen.cells[static_cast<std::size_t>(i)] = {static_cast<uint8_t>(i % 256),
                                                 static_cast<uint8_t>(255 - (i * 7) % 256)};
  }
  screen.row = 24;
  // One past column 80: where the model's cursor stands after a character in the last column.
  screen.column = 81;
  return screen;
}

}  // namespace faprobe::test
