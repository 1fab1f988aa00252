// commandText: the command tail as one text, formed from the argument list.
#pragma once

#include <string>

namespace faprobe {

// The arguments joined with one blank between each two, blanks at the
// start dropped, a-z upper-cased, ended at the first CR or NUL.
std::string CommandTextFromArguments(int argc, const char* const* argv);

}  // namespace faprobe
