// The one line on standard error that tells of an area database that
// another program cut short while the scan was in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace faprobe {

// "faprobe: <path>: cut short during the scan, from <opened> to <now>
// bytes; the area ends at the new end", the path's bytes that are not
// printable ASCII written as \xNN, so a board's bytes never reach a
// terminal as control sequences. `roundedUp`: <now> is the cut rounded up
// to the file system's block, and the line says so.
std::string ShrunkDatabaseLine(std::string_view dosPath, int64_t openedLength, int64_t nowLength,
                               bool roundedUp = false);

}  // namespace faprobe
