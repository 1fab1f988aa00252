#include <stdlib.h>
#include <time.h>
#include <windows.h>

#include <cwchar>
#include <string_view>
#include <vector>

#include "host/environment.h"
#include "host/path_win32.h"

namespace faprobe {

namespace {

// The entries of the last EnvironmentEntries, in UTF-8, and pointers to them.
struct EntryTexts {
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

}  // namespace

// Read from the system's wide block, so that a value holds the characters
// set (a directory "E:\Boards\Zoë"), not the ANSI code page's bytes of them.
char** EnvironmentEntries() {
  static EntryTexts entries;
  entries.texts.clear();
  entries.pointers.clear();
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
      // "=C:=C:\..." and its kind are the drives' working directories.
      if (entry[0] != L'=') entries.texts.push_back(NarrowText(entry));
    }
    FreeEnvironmentStringsW(block);
  }
  for (std::string& text : entries.texts) entries.pointers.push_back(text.data());
  entries.pointers.push_back(nullptr);
  return entries.pointers.data();
}

void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  const std::wstring wideName = WideText(name);
  SetEnvironmentVariableW(wideName.c_str(), value ? WideText(*value).c_str() : nullptr);
  // The C library keeps a copy of its own, which getenv and the time zone read.
  _wputenv_s(wideName.c_str(), value ? WideText(*value).c_str() : L"");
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

long ProcessNumber() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace faprobe
