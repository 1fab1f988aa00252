// The screen model: 80 columns x 25 rows of character and attribute, with
// the console's cursor and colours. A plain value: tests compare screens
// with ==, and the terminal renderer draws the difference between two.
#pragma once

#include <array>
#include <cstdint>

namespace faprobe {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kTextAreaRows = 24;  // rows 1 to 24 scroll; row 25 lies outside

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

struct Screen {
  std::array<Cell, std::size_t{kScreenColumns} * std::size_t{kScreenRows}> cells{};
  int row = 1;     // 1 to 24
  int column = 1;  // 1 to 81; 81: the row is full
  int foreground = 7;
  int background = 0;
  uint8_t colorAttribute = 0x07;
  bool operator==(const Screen&) const = default;
};

// The index in `cells` of row r, column c (both from 1), reckoned in
// std::size_t from the start, not in int and widened after.
inline std::size_t CellIndex(int r, int c) {
  return static_cast<std::size_t>(r - 1) * std::size_t{kScreenColumns} +
         static_cast<std::size_t>(c - 1);
}

// The cell at row r, column c (both from 1).
inline Cell& CellAt(Screen& screen, int r, int c) { return screen.cells[CellIndex(r, c)]; }
inline const Cell& CellAt(const Screen& screen, int r, int c) {
  return screen.cells[CellIndex(r, c)];
}

}  // namespace faprobe
