// Bytes made safe to show: text for standard error, the report, the audit,
// the metrics and the log, UTF-8 that never carries a control byte, so that
// it can do nothing to a terminal or a spreadsheet line. A byte that cannot
// be shown as it is becomes \xHH (two upper-case hexadecimal digits), which
// is plain to read and unlike any DOS name. This is the one place that
// decides which bytes are shown and how.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace faprobe {

// Whether every form below shows `bytes` as they are: printable ASCII
// (0x20 to 0x7E) alone, scanned eight bytes at a time; for a host name
// (AppendVisibleHostName) no backslash either.
bool VisibleAsItIs(std::string_view bytes);
bool VisibleAsItIsAsName(std::string_view bytes);
// How many bytes at the start of `bytes` every form shows as they are.
std::size_t VisibleAsItIsRun(std::string_view bytes);

// Bytes of code page 437 (the board's texts): 0x20 to 0x7E as they are,
// 0x80 to 0xFF as their glyphs in UTF-8, the control bytes 0x00 to 0x1F and
// 0x7F as \xHH.
void AppendVisibleCp437(std::string_view cp437, std::string& out);
std::string VisibleCp437(std::string_view cp437);
// One byte of code page 437 in that form.
void AppendVisibleCp437Byte(uint8_t byte, std::string& out);

// Bytes shown as printable ASCII alone: 0x20 to 0x7E as they are, every
// other byte as \xHH (a DOS path in a line about the file's bytes, where
// 0x82 reads \x82 rather than as a glyph).
void AppendVisibleAscii(std::string_view bytes, std::string& out);

// Bytes of the host (paths, arguments, system texts), which are UTF-8 when
// they are text: well-formed UTF-8 stays, control characters (C0, DEL and
// C1) and bytes that are no part of well-formed UTF-8 become \xHH, one
// escape per byte.
void AppendVisibleHostText(std::string_view bytes, std::string& out);
std::string VisibleHostText(std::string_view bytes);

// A host path or name in the outputs of the run: as AppendVisibleHostText,
// and a backslash of the name is written "\\", so that the text is
// unambiguous: a name that holds the four characters \x82 is written
// \\x82, the byte 0x82 \x82. Gives whether anything was escaped (the text
// then differs from the bytes).
bool AppendVisibleHostName(std::string_view bytes, std::string& out);

}  // namespace faprobe
