// Text for standard error and for the report: UTF-8 that never carries a
// control byte, so that it can do nothing to a terminal or a spreadsheet
// line. A byte that cannot be shown as it is becomes \xHH (two upper-case
// hexadecimal digits), which is plain to read and unlike any DOS name.
#pragma once

#include <string>
#include <string_view>

namespace faprobe {

// Bytes of code page 437 (the board's texts): 0x20 to 0x7E as they are,
// 0x80 to 0xFF as their glyphs in UTF-8, the control bytes 0x00 to 0x1F and
// 0x7F as \xHH.
void AppendVisibleCp437(std::string_view cp437, std::string& out);
std::string VisibleCp437(std::string_view cp437);

// Bytes of the host (paths, arguments, system texts), which are UTF-8 when
// they are text: well-formed UTF-8 stays, control characters (C0, DEL and
// C1) and bytes that are no part of well-formed UTF-8 become \xHH, one
// escape per byte.
void AppendVisibleHostText(std::string_view bytes, std::string& out);
std::string VisibleHostText(std::string_view bytes);

// A host path of the program's form as the host spells it (on Windows "\"
// between names), then made visible as host text.
void AppendVisibleHostPath(std::string_view path, std::string& out);
std::string VisibleHostPath(std::string_view path);

// A host path or name in the outputs of the run: as AppendVisibleHostText,
// and a backslash of the name is written "\\", so that the text is
// unambiguous: a name that holds the four characters \x82 is written
// \\x82, the byte 0x82 \x82. Gives whether anything was escaped (the text
// then differs from the bytes).
bool AppendVisibleHostName(std::string_view bytes, std::string& out);

// A fixed-width field of a record without the blanks and NULs that fill it.
std::string_view DropTrailingBlanksAndNuls(std::string_view field);

}  // namespace faprobe
