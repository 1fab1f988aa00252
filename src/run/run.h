// Run control: the single pass of FAPROBE from the command line to the
// summary.
#pragma once

#include <string>
#include <string_view>

namespace faprobe {

// commandText: the arguments joined with one blank between each two, blanks
// at the start dropped, a-z upper-cased, ended at the first CR or NUL.
std::string CommandTextFromArguments(int argc, const char* const* argv);

// The whole run: options, banner, configuration check and area selection,
// area scan and summary. Never returns: it ends through EndRun (or an error).
[[noreturn]] void RunFaprobe(std::string_view commandText);

}  // namespace faprobe
