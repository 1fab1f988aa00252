/*
 * Words the lines for area databases that another program changed while the scan ran. Each
 * function only builds and returns a whole line with its line feed; the caller decides where it
 * goes. Text from the board's files is passed through the visible-text helpers rather than added
 * raw.
 */
#include "scan/shrunk_database.h"

#include "base/ascii_text.h"
#include "base/visible_text.h"
#include "texts/warning_text.h"

namespace faprobe {

// Both lengths are in bytes: the one at the open, then the one found now.
std::string ShrunkDatabaseLine(std::string_view dosPath, int64_t openedLength, int64_t nowLength) {
  std::string line = "faprobe: ";
  AppendVisibleAscii(dosPath, line);
  line += ": cut short during the scan, from ";
  line += std::to_string(openedLength);
  line += " to ";
  line += std::to_string(nowLength);
  line += " bytes; the area ends at the new end\n";
  return line;
}

// Here the starting figure is the length proved just before the write, not the one at the open.
std::string CutAfterWriteLine(std::string_view dosPath, int64_t record, int64_t proved,
                              int64_t now) {
  std::string line = "faprobe: ";
  AppendVisibleAscii(dosPath, line);
  line += ": cut short by another program during or after the write-back of record ";
  line += std::to_string(record);
  line += ", from ";
  line += std::to_string(proved);
  line += " bytes proved before the write to ";
  line += std::to_string(now);
  line +=
      " bytes now; the write may have extended the file past the other program's cut, so "
      "check the database with the board's own tools; the area ends there\n";
  return line;
}

// Both names are trimmed of blanks, so the padding of the fixed-length fields stays out of the
// line.
std::string RenamedRecordLine(char areaId, std::string_view title, std::string_view dosPath,
                              int64_t record, std::string_view checked, std::string_view now) {
  std::string line = "faprobe: warning: " + AreaText({areaId, title});
  line += ": record ";
  line += std::to_string(record);
  line += " of ";
  AppendVisibleAscii(dosPath, line);
  line += " was checked as ";
  AppendVisibleCp437(trimBlanks(checked), line);
  line += ", and another program gave it the name ";
  AppendVisibleCp437(trimBlanks(now), line);
  line += " meanwhile; it is left as that program wrote it\n";
  return line;
}

}  // namespace faprobe
