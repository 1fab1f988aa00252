#include "console/terminal_render.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/vt_screen.h"

namespace faprobe {
namespace {

using test::AllBytesScreen;
using test::ApplyVt;
using test::MakeVtScreen;
using test::VtCellAt;
using test::VtScreen;

// What a terminal cell must hold to show a model cell.
test::VtCell Expected(const Cell& cell) {
  return {std::string(Cp437Glyph(cell.character)), cell.attribute & 0x0F,
          (cell.attribute >> 4) & 0x07, (cell.attribute & 0x80) != 0};
}

// Every cell of the terminal within the model's 80x25 shows the model.
void ExpectShows(VtScreen& vt, const Screen& model) {
  ASSERT_TRUE(vt.faults.empty()) << vt.faults.front();
  EXPECT_EQ(vt.scrolls, 0);
  EXPECT_EQ(vt.wraps, 0);
  for (int r = 1; r <= std::min(vt.rows, kScreenRows); ++r) {
    for (int c = 1; c <= std::min(vt.columns, kScreenColumns); ++c) {
      ASSERT_EQ(VtCellAt(vt, r, c), Expected(CellAt(model, r, c)))
          << "row " << r << " column " << c;
    }
  }
  EXPECT_EQ(vt.row, std::min(model.row, vt.rows));
  EXPECT_EQ(vt.column, std::min({model.column, kScreenColumns, vt.columns}));
  EXPECT_TRUE(vt.autowrap);
  EXPECT_TRUE(vt.cursorVisible) << "the cursor's visibility is the caller's";
}

void Write(Screen& screen, int row, int column, std::string_view text, uint8_t attribute) {
  for (char ch : text) CellAt(screen, row, column++) = {static_cast<uint8_t>(ch), attribute};
}

TEST(Cp437GlyphTest, EveryByteIsOneDistinctPrintableCharacter) {
  std::set<std::string_view> seen;
  for (int b = 0; b < 256; ++b) {
    const std::string_view glyph = Cp437Glyph(static_cast<uint8_t>(b));
    VtScreen vt = MakeVtScreen(1, 2);
    ApplyVt(vt, glyph);
    EXPECT_TRUE(vt.faults.empty()) << "byte " << b;
    EXPECT_EQ(vt.column, 2) << "byte " << b << " is not one character";
    if (b != 0) {
      EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " shares its glyph";
    }
  }
  EXPECT_EQ(Cp437Glyph(0), " ");
  EXPECT_EQ(Cp437Glyph(0x01), "☺");
  EXPECT_EQ(Cp437Glyph(0x1B), "←");
  EXPECT_EQ(Cp437Glyph(0x7F), "⌂");
  EXPECT_EQ(Cp437Glyph(0x80), "Ç");
  EXPECT_EQ(Cp437Glyph(0xB3), "│");
  EXPECT_EQ(Cp437Glyph(0xC9), "╔");
  EXPECT_EQ(Cp437Glyph(0xDB), "█");
  EXPECT_EQ(Cp437Glyph(0xE1), "ß");
  EXPECT_EQ(Cp437Glyph(0xFE), "■");
  EXPECT_EQ(Cp437Glyph(0xFF), "\u00A0");
}

// Screens drawn in full on an unknown terminal, and as a change from an
// earlier screen, must leave the terminal showing the model.
TEST(RenderFrameTest, DrawsScreensOnTerminalsOfEverySize) {
  Screen banner;
  Write(banner, 1, 1, "FAPROBE", 0x0F);
  Write(banner, 2, 1, "blinking", 0x8C);
  Write(banner, 25, 73, "row25end", 0x4E);  // ends in the last cell
  banner.row = 3;
  struct Case {
    const char* name;
    Screen screen;
    int rows, columns;
  } cases[] = {
      {"all bytes and colours", AllBytesScreen(), 25, 80},
      {"banner", banner, 25, 80},
      {"banner on a larger terminal", banner, 50, 132},
      {"all bytes on a larger terminal", AllBytesScreen(), 30, 100},
      {"all bytes on a smaller terminal", AllBytesScreen(), 20, 60},
      {"banner on a tiny terminal", banner, 1, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::string out;
    RenderFrame(nullptr, test.screen, test.rows, test.columns, out);
    VtScreen vt = MakeVtScreen(test.rows, test.columns);
    // Cells outside the model's 80x25 are not the renderer's.
    for (test::VtCell& cell : vt.cells) cell.glyph = "x";
    ApplyVt(vt, out);
    ExpectShows(vt, test.screen);
    if (test.rows > kScreenRows) {
      EXPECT_EQ(VtCellAt(vt, kScreenRows + 1, 1).glyph, "x");
    }
    if (test.columns > kScreenColumns) {
      EXPECT_EQ(VtCellAt(vt, 1, kScreenColumns + 1).glyph, "x");
    }
  }
}

TEST(RenderFrameTest, DrawsOnlyWhatChanged) {
  Screen before = AllBytesScreen();
  std::string full;
  RenderFrame(nullptr, before, 25, 80, full);
  VtScreen vt = MakeVtScreen(25, 80);
  ApplyVt(vt, full);

  // One cell changed: a cursor move, its colour and its glyph, no more.
  Screen after = before;
  CellAt(after, 10, 40) = {'A', 0x1E};
  std::string diff;
  RenderFrame(&before, after, 25, 80, diff);
  ApplyVt(vt, diff);
  ExpectShows(vt, after);
  EXPECT_LT(diff.size(), 60u) << diff;

  // Nothing changed: nothing to write.
  std::string none;
  RenderFrame(&after, after, 25, 80, none);
  EXPECT_EQ(none, "");

  // Only the cursor moved: only a cursor move.
  Screen moved = after;
  moved.row = 5;
  moved.column = 7;
  std::string move;
  RenderFrame(&after, moved, 25, 80, move);
  EXPECT_EQ(move, "\x1b[5;7H");

  // A run of cells in one colour costs one colour code.
  Screen line = moved;
  Write(line, 3, 1, std::string(80, 'L'), 0x0A);
  std::string run;
  RenderFrame(&moved, line, 25, 80, run);
  std::size_t colourCodes = 0;
  for (std::size_t at = run.find('m'); at != std::string::npos; at = run.find('m', at + 1)) {
    ++colourCodes;
  }
  EXPECT_EQ(colourCodes, 2u) << "the run's colour and the reset at the frame's end";
  ApplyVt(vt, run);
  ApplyVt(vt, move);
  ExpectShows(vt, line);
}

// A text area that scrolled by some rows since the last frame: the
// terminal scrolls its rows 1 to 24 and gets only the rows that came in;
// row 25 and every other cell stay right, on terminals of every size.
TEST(RenderFrameTest, ScrolledTextAreaCostsOnlyItsNewRows) {
  Screen before;
  for (int r = 1; r <= 24; ++r) {
    Write(before, r, 1, "line " + std::to_string(r) + std::string(60, static_cast<char>('a' + r)),
          static_cast<uint8_t>(r));
  }
  Write(before, 25, 1, "row 25 stays", 0x1F);
  struct Case {
    int scrolled, rows, columns;
    bool scrollsTheTerminal;
  } cases[] = {
      {1, 25, 80, true}, {3, 25, 80, true},  {23, 25, 80, false}, {1, 24, 80, true},
      {1, 50, 80, true}, {2, 20, 80, false}, {1, 25, 132, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message()
                 << test.scrolled << " rows on " << test.rows << "x" << test.columns);
    Screen after = before;
    for (int r = 1; r <= 24; ++r) {
      for (int c = 1; c <= 80; ++c) {
        CellAt(after, r, c) =
            r + test.scrolled <= 24 ? CellAt(before, r + test.scrolled, c) : Cell{' ', 0x07};
      }
    }
    Write(after, 24, 1, "the new last line", 0x0E);
    after.row = 24;
    after.column = 18;
    VtScreen vt = MakeVtScreen(test.rows, test.columns);
    std::string out;
    RenderFrame(nullptr, before, test.rows, test.columns, out);
    ApplyVt(vt, out);
    out.clear();
    RenderFrame(&before, after, test.rows, test.columns, out);
    ApplyVt(vt, out);
    ExpectShows(vt, after);
    EXPECT_EQ(vt.regionScrolls, test.scrollsTheTerminal ? test.scrolled : 0);
    if (test.scrollsTheTerminal) {
      EXPECT_LT(out.size(), static_cast<std::size_t>(test.scrolled) * 80 + 100);
    }
  }
}

// Bytes of a board's file that are escape sequences reach the terminal as
// glyphs: every ESC sent is one of the renderer's own sequences.
TEST(RenderFrameTest, EscapeSequencesInTextShowAsGlyphs) {
  Screen screen;
  const std::string title =
      "\x1b]0;owned\x07\x1b[2J\x1b[H\x9b"
      "31m\x1bP1$q\x1b\\\r\n\x08\x7f\x90\x9d";
  Write(screen, 1, 1, title, 0x07);
  Write(screen, 24, 70, title, 0x07);
  std::string out;
  RenderFrame(nullptr, screen, 25, 80, out);
  VtScreen vt = MakeVtScreen(25, 80);
  ApplyVt(vt, out);
  ExpectShows(vt, screen);  // no faults: no foreign sequence, control or C1 byte
  EXPECT_EQ(VtCellAt(vt, 1, 1).glyph, "←");
  EXPECT_EQ(VtCellAt(vt, 1, 2).glyph, "]");
}

// Without colours a cell's attribute becomes bold for a bright foreground
// and reverse for a background other than black; blink and the colours
// themselves are not sent, and neither is any other code.
TEST(RenderFrameTest, WithoutColoursOnlyBoldAndReverseShow) {
  Screen screen;
  const uint8_t attributes[] = {0x07, 0x0F, 0x77, 0x1E, 0x87, 0x0C, 0x02};
  for (std::size_t i = 0; i < std::size(attributes); ++i) {
    CellAt(screen, 1, static_cast<int>(i) + 1) = Cell{static_cast<uint8_t>('A' + i), attributes[i]};
  }
  std::string out;
  RenderFrame(nullptr, screen, 25, 80, out, true);
  std::vector<std::string> codes;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    const std::size_t end = out.find_first_not_of("0123456789;?", at + 2);
    if (out[end] == 'm') codes.push_back(out.substr(at + 2, end - at - 2));
  }
  // One code per change of attribute: A (7), B (15), C (7 on 7), D (14 on
  // 1), E (7 blinking), F (12), G (2) and the rest of the screen (7), then
  // the reset at the frame's end.
  EXPECT_EQ(codes, (std::vector<std::string>{"0", "0;1", "0;7", "0;1;7", "0", "0;1", "0", "0"}));
}

}  // namespace
}  // namespace faprobe
