// The lines on standard error that tell of an area database that another
// program changed under the scan: cut short, or a record given another
// file while the scan checked it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace faprobe {

// "faprobe: <path>: cut short during the scan, from <opened> to <now>
// bytes; the area ends at the new end", the path's bytes that are not
// printable ASCII written as \xNN, so a board's bytes never reach a
// terminal as control sequences.
std::string ShrunkDatabaseLine(std::string_view dosPath, int64_t openedLength, int64_t nowLength);

// The line for a cut that a look after the write-back of record `record`
// saw: the file, proved `proved` bytes long just before that write, is
// `now` bytes long after it. The write may have grown the file again past
// the other program's cut, and nothing mends that: the line says so, and
// that the board's own tools should check the database.
std::string CutAfterWriteLine(std::string_view dosPath, int64_t record, int64_t proved,
                              int64_t now);

// The warning for record `record` of the database, which the scan checked
// under the file name `checked` and which another program gave the name
// `now` before its write-back: the record is left as that program wrote it.
std::string RenamedRecordLine(char areaId, std::string_view title, std::string_view dosPath,
                              int64_t record, std::string_view checked, std::string_view now);

}  // namespace faprobe
