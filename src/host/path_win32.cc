/*
 * Converts paths between the program's form and the system's, and file times to the 1970 epoch.
 * PathOfHandle passes what the system reports through ProgramPath, so its callers see no system
 * prefix or backslash.
 */
#include "host/path_win32.h"

namespace faprobe {

std::string SystemPath(const std::string& path) {
  // "C:" alone names the working directory of drive C to the system, but
  // the root of that drive to the program.
  if (path.size() == 2 && path[1] == ':') return path + "/";
  return path;
}

std::string ProgramPath(std::string_view path) {
  std::string out;
  // Tested first, because a share's prefix also begins with the shorter one below:
  // \\?\UNC\srv\data becomes //srv/data.
  if (path.starts_with("\\\\?\\UNC\\")) {
    out = "//";
    path.remove_prefix(8);
  } else if (path.starts_with("\\\\?\\")) {
    path.remove_prefix(4);
  }
  out.append(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

bool PathOfHandle(HANDLE handle, std::string& path) {
  std::string buffer(MAX_PATH, '\0');
  DWORD length = GetFinalPathNameByHandleA(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED);
  // When the buffer is too small, the call returns the size it needs, terminating null included;
  // on success the length leaves the null out.
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = GetFinalPathNameByHandleA(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                       FILE_NAME_NORMALIZED);
  }
  if (length == 0 || length >= buffer.size()) return false;
  path = ProgramPath(std::string_view(buffer.data(), length));
  return true;
}

// 10,000,000 ticks past the 1970 mark give 1,000,000,000 ns, one second; earlier times come out
// negative.
int64_t NanosecondsSince1970(int64_t ticks) {
  constexpr int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;
  return (ticks - kTicksFrom1601To1970) * 100;
}

}  // namespace faprobe
