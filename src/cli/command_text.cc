#include "cli/command_text.h"

#include <cstddef>
#include <string>

#include "base/ascii_text.h"

namespace faprobe {

std::string CommandTextFromArguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  // The text ends at the first carriage return or NUL.
  const std::size_t end = tail.find_first_of(std::string_view("\r\0", 2));
  if (end != std::string::npos) tail.resize(end);
  // Blanks (character 32 only) at the start are dropped.
  return AsciiUpper(DropLeadingBlanks(tail));
}

}  // namespace faprobe
