/*
 * Respells a path with ShownPath and then escapes it, appending to the caller's string or
 * returning a new one.
 */
#include "texts/host_path_text.h"

#include "base/visible_text.h"
#include "host/path_form.h"

namespace faprobe {

void AppendVisibleHostPath(std::string_view path, std::string& out) {
  AppendVisibleHostText(ShownPath(path), out);
}

std::string VisibleHostPath(std::string_view path) {
  std::string out;
  AppendVisibleHostPath(path, out);
  return out;
}

}  // namespace faprobe
