/*
 * Builds the line as one string and writes nothing itself; lengths are printed as given, without
 * comparing them.
 */
#include "run/shrunk_database.h"

namespace faprobe {

std::string ShrunkDatabaseLine(std::string_view dosPath, int64_t openedLength, int64_t nowLength,
                               bool roundedUp) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string line = "faprobe: ";
  for (const char c : dosPath) {
    // Where char is signed, 0x82 would be negative and index kHex out of bounds; unsigned, it
    // gives the digits 8 and 2.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      line += c;
    } else {
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 0x0F];
    }
  }
  line += ": cut short during the scan, from ";
  line += std::to_string(openedLength);
  line += " to ";
  line += std::to_string(nowLength);
  line += " bytes";
  if (roundedUp) line += " (the cut, rounded up to the file system's block)";
  line += "; the area ends at the new end\n";
  return line;
}

}  // namespace faprobe
