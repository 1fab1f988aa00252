#include <stdlib.h>
#include <time.h>
#include <windows.h>

#include <string_view>

#include "host/environment.h"
#include "host/path_win32.h"

namespace faprobe {

char** EnvironmentEntries() { return _environ; }

void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  _putenv_s(name.c_str(), value ? value->c_str() : "");
  if (name == "TZ") _tzset();
}

bool ReadWorkingDirectory(std::string& out) {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length >= buffer.size()) {
    out.clear();
    return false;
  }
  out = ProgramPath(std::wstring_view(buffer.data(), length));
  return true;
}

// Files are opened by their full path in its long form there, which has
// no limit a working directory could pass.
int WorkingDirectoryBeyondPathLimit(std::size_t& /*length*/, std::size_t& /*limit*/) { return 0; }

bool RealPath(const std::string& path, std::string& out) {
  // A directory opens only with backup semantics; nothing is read.
  HANDLE handle = CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = PathOfHandle(handle, out);
  CloseHandle(handle);
  return known;
}

std::string HostDriveRoot(char letter) {
  if (letter < 'A' || letter > 'Z') return {};
  if ((GetLogicalDrives() & (1u << (letter - 'A'))) == 0) return {};
  return std::string(1, letter) + ":";
}

}  // namespace faprobe
