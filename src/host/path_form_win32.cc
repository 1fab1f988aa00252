#include "host/path_form.h"

namespace faprobe {

const bool kPathsShownAsHeld = false;

// A path's bytes are UTF-8 or code page 437, neither of which has the byte
// of "\" or "/" inside a longer character: each is turned where it stands.

std::string ProgramFormOfPath(std::string_view written) {
  std::string path(written);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

void AppendShownPath(std::string_view path, std::string& out) {
  const std::size_t start = out.size();
  out.append(path);
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '/') out[i] = '\\';
  }
}

}  // namespace faprobe
