// WriteFormatted's formats: literal text and one field, a text field
// ("\" blanks "\", width 2 + the blanks) or a number field (a run of "#").
// Renders one item into the bytes to write, for the screen and for
// redirected output alike.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/parsed_format.h"

namespace faprobe {

// The text that `format` gives for `item`: the literal text before the
// first field, the field filled with the item, then the rest of the format
// as literal text.
//
// A text field of width W holds the first W characters of the text, or the
// text followed by blanks. A number field of P places holds the decimal
// text of the number right-aligned; a number wider than its field is
// written as "%" followed by its whole text, however much wider it is.
//
// A format without a field is error 5; a text for a number field or a
// number for a text field is error 13. Nothing is rendered then.
std::string RenderFormatted(std::string_view format, const FormatItem& item,
                            std::source_location where = std::source_location::current());

// The same into `out`, which is overwritten; a reused `out` keeps its
// storage, so the scan renders its fields without allocating.
void RenderFormattedInto(std::string_view format, const FormatItem& item, std::string& out,
                         std::source_location where = std::source_location::current());
void RenderFormattedInto(const ParsedFormat& format, const FormatItem& item, std::string& out,
                         std::source_location where = std::source_location::current());

// Raises the error that RenderFormatted raises for `item` in `format`, if any.
void CheckFormatItem(const ParsedFormat& format, const FormatItem& item,
                     std::source_location where = std::source_location::current());

}  // namespace faprobe
