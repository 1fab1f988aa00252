// Code page 437, the board's character set, as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace faprobe {

// The UTF-8 form of the code page 437 glyph of `character` (NUL: a blank).
// Control bytes are glyphs too, as the PC screen shows them: nothing from a
// board's file reaches a terminal as a control sequence.
std::string_view Cp437Glyph(uint8_t character);

// `text` with every byte above 127 replaced by its glyph in UTF-8; the
// bytes below 128 stay as they are. This is how a DOS name reads once it
// was copied to a host that keeps its names in UTF-8.
void AppendCp437AsUtf8(std::string_view text, std::string& out);

// The code page 437 text whose form by AppendCp437AsUtf8 is `utf8`, into
// `out`; false when there is none (a character that is no glyph of a byte
// above 127, or bytes that are not well-formed UTF-8).
bool Utf8AsCp437(std::string_view utf8, std::string& out);

// Whether `text` holds a byte above 127.
bool HasHighBytes(std::string_view text);

}  // namespace faprobe
