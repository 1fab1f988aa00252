#include "host/path_form.h"

namespace faprobe {

const bool kPathsShownAsHeld = true;

// "/" is the only separator of a POSIX path, and the program's own.
std::string ProgramFormOfPath(std::string_view written) { return std::string(written); }

void AppendShownPath(std::string_view path, std::string& out) { out.append(path); }

}  // namespace faprobe
