// The screen model's operations: writing characters with the effects of the
// control characters, the line end with scrolling of the text area, clearing
// the screen and setting the colour. Plain functions over a Screen value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string_view>

#include "console/screen.h"

namespace faprobe {

// A line end: column 1 of the next row; on row 24 the text area (rows 1 to
// 24) scrolls up one row instead and row 24 becomes blank cells in
// colorAttribute. Row 25 is never touched.
void ScreenLineEnd(Screen& screen);

// Stores `character` with colorAttribute at the cursor as a cell, whatever
// its code, after a line end when the row is full; the cursor moves one
// column on.
void ScreenPutCell(Screen& screen, uint8_t character);

// Writes one character: a control character (7, 9, 10, 13, 11, 12, 28 to
// 31) has its effect, every other byte (NUL included) takes one cell.
// Returns true when the character was the bell (7), which the caller sounds.
bool ScreenWriteChar(Screen& screen, uint8_t character);

// Writes every byte of `text` through ScreenWriteChar; returns how many
// bells it held.
int ScreenWriteText(Screen& screen, std::string_view text);

// The fit rule: a piece of `length` characters that would not fit on the
// rest of the row (81 minus `column`) starts a new row, unless the cursor
// is already at column 1.
bool FitRuleWantsLineEnd(int column, std::size_t length);

// Rows 1 to 24 blank in colorAttribute, row 25 blank in colorAttribute,
// cursor at row 1, column 1.
void ScreenClear(Screen& screen);

// The attribute byte of a foreground 0 to 31 and a background 0 to 15: bit 7
// for a blinking foreground (16 and above), bits 4 to 6 the background's low
// three bits, bits 0 to 3 the foreground's low four bits.
uint8_t ColorAttributeOf(int foreground, int background);

// Sets foreground and background and forms colorAttribute. A foreground
// outside 0 to 31 or a background outside 0 to 15 is error 5.
void ScreenSetColor(Screen& screen, int foreground, int background,
                    std::source_location where = std::source_location::current());

}  // namespace faprobe
