// A host path of the program's form in a line for a person: spelt as the
// host's own tools spell it (on Windows "\" between names), then made
// visible as host text (base/visible_text.h).
#pragma once

#include <string>
#include <string_view>

namespace faprobe {

void AppendVisibleHostPath(std::string_view path, std::string& out);
std::string VisibleHostPath(std::string_view path);

}  // namespace faprobe
