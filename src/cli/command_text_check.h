// What the command text asks for that the option rules do not read: "/S"
// or "/D" at the very end, with no blank after it, words that begin with
// "/" and name no option, and every other word that is neither an option
// nor part of the area list in parentheses. The text after the first "/E"
// is the set of excluded drives and is not looked at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/run_options.h"

namespace faprobe {

// One warning line each, in the order of the words; `options` are those
// read from the same text.
std::vector<std::string> CommandTextWarnings(std::string_view commandText,
                                             const RunOptions& options);

}  // namespace faprobe
