// The program's arguments as text, for the checks that read them as
// characters of Unicode. The run itself keeps argv as the C library gave
// it, byte for byte.
#pragma once

#include <string>
#include <vector>

namespace faprobe {

// Each of the `argc` arguments of `argv` (argv[0] first) in UTF-8. Where
// arguments are bytes (POSIX), they are argv's bytes as they are. On
// Windows they come from the wide command line (GetCommandLineW, split by
// CommandLineToArgvW), where every character the user typed is still
// there, while argv holds them in the ANSI code page, which has no byte for
// most (a zero-width space becomes "?") and another meaning for the rest
// (an em dash is 0x97); a UTF-16 unit that pairs with none comes out as
// bytes that are no well-formed UTF-8. When the wide command line splits
// into another number of arguments than argv, each argv[i] is read from
// the ANSI code page instead.
std::vector<std::string> ArgumentTexts(int argc, const char* const* argv);

}  // namespace faprobe
