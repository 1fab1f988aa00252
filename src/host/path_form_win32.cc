#include "host/path_form.h"
#include "host/path_win32.h"

namespace faprobe {

std::string ProgramFormOfPath(std::string_view written) {
  if (written.find('\\') == std::string_view::npos) return std::string(written);
  // Turned in wide characters: in a double-byte code page the second byte
  // of a character may be the byte of "\".
  std::wstring wide = WideText(written);
  for (wchar_t& c : wide) {
    if (c == L'\\') c = L'/';
  }
  return NarrowText(wide);
}

void AppendShownPath(std::string_view path, std::string& out) {
  // No code page of the system has "/" as a byte of a longer character.
  const std::size_t start = out.size();
  out.append(path);
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '/') out[i] = '\\';
  }
}

}  // namespace faprobe
