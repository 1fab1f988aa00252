#include <stdlib.h>
#include <time.h>
#include <windows.h>

#include <string_view>

#include "host/environment.h"

namespace faprobe {

namespace {

// A path as the system gives it, in the form the rest of the program
// keeps: "/" between names, without the "\\?\" of a long path ("\\?\UNC\"
// of a share becomes "//").
std::string ProgramForm(std::string_view path) {
  std::string out;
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

}  // namespace

char** EnvironmentEntries() { return _environ; }

void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  _putenv_s(name.c_str(), value ? value->c_str() : "");
  if (name == "TZ") _tzset();
}

bool ReadWorkingDirectory(std::string& out) {
  std::string buffer(MAX_PATH, '\0');
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length >= buffer.size()) {
    out.clear();
    return false;
  }
  out = ProgramForm(std::string_view(buffer.data(), length));
  return true;
}

bool RealPath(const std::string& path, std::string& out) {
  // A directory opens only with backup semantics; nothing is read.
  HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  std::string buffer(MAX_PATH, '\0');
  DWORD length = GetFinalPathNameByHandleA(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED);
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = GetFinalPathNameByHandleA(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                       FILE_NAME_NORMALIZED);
  }
  CloseHandle(handle);
  if (length == 0 || length >= buffer.size()) return false;
  out = ProgramForm(std::string_view(buffer.data(), length));
  return true;
}

std::string HostDriveRoot(char letter) {
  if (letter < 'A' || letter > 'Z') return {};
  if ((GetLogicalDrives() & (1u << (letter - 'A'))) == 0) return {};
  return std::string(1, letter) + ":";
}

}  // namespace faprobe
