/*
 * Copies each argument up to its NUL, with no decoding or check.
 */
#include "host/program_arguments.h"

namespace faprobe {

std::vector<std::string> ArgumentTexts(int argc, const char* const* argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace faprobe
