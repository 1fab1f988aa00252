#include "host/path_win32.h"

namespace faprobe {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool StartsWithDrive(std::wstring_view path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

bool StartsWithShare(std::wstring_view path) {
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// The long form ("\\?\"), the device form ("\\.\") and the system's own
// ("\??\"): paths that the system takes as they are.
bool IsSystemForm(std::wstring_view path) {
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[3]) &&
         (path[2] == L'?' || path[2] == L'.') &&
         (IsSeparator(path[1]) || (path[1] == L'?' && path[2] == L'?'));
}

// The full path of a form that names a directory only (".", "X:." or "\"),
// as the system resolves it from the working directories; empty when it
// cannot.
std::wstring FullPathOf(const wchar_t* form) {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(form, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = GetFullPathNameW(form, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  }
  if (length == 0 || length >= buffer.size()) return {};
  buffer.resize(length);
  return buffer;
}

// Whether `path` starts from a drive's root or a share: "C:" alone is the
// root of drive C.
bool IsAnchored(std::wstring_view path) {
  return StartsWithShare(path) ||
         (StartsWithDrive(path) && (path.size() == 2 || IsSeparator(path[2])));
}

// `path`, which is not anchored, with the drive or share it starts from: a
// path without one starts from the working directory, a path "X:name" from
// that of drive X, a path that starts with "\" from the root of the
// working directory's drive. Only the directory it starts from is resolved
// by the system, never a name of the path, which may be one that the
// system keeps for a device.
std::wstring Anchored(std::wstring_view path) {
  const bool drive = StartsWithDrive(path);
  std::wstring anchored;
  if (drive) {
    const wchar_t form[] = {path[0], L':', L'.', L'\0'};
    anchored = FullPathOf(form);
    path.remove_prefix(2);
  } else if (!path.empty() && IsSeparator(path[0])) {
    anchored = FullPathOf(L"\\");
  } else {
    anchored = FullPathOf(L".");
  }
  anchored += L'\\';
  anchored.append(path);
  return anchored;
}

// Appends the names of `rest` to `out`, each after one "\": empty names and
// "." are left out, ".." takes away the name before it but never goes
// above `rootLength`; the first `keep` names belong to the root (the
// server and the share of a share's path).
void AppendNames(std::wstring_view rest, std::size_t keep, std::wstring& out) {
  std::size_t rootLength = out.size();
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::wstring_view name = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (keep == 0 && (name.empty() || name == L".")) continue;
    if (keep == 0 && name == L"..") {
      if (out.size() > rootLength) out.resize(out.rfind(L'\\'));
      continue;
    }
    out += L'\\';
    out.append(name);
    if (keep > 0 && --keep == 0) rootLength = out.size();
  }
  if (out.size() == rootLength) out += L'\\';  // a root ends with its "\"
}

}  // namespace

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = WideText(path);
  if (IsSystemForm(wide)) {
    for (wchar_t& c : wide) {
      if (c == L'/') c = L'\\';  // the long form takes no "/"
    }
    return wide;
  }
  // A path from a drive's root, as the board's paths are, is used as it is:
  // no copy, and no call to resolve where it starts.
  std::wstring fromWorkingDirectory;
  if (!IsAnchored(wide)) fromWorkingDirectory = Anchored(wide);
  const std::wstring_view anchored = fromWorkingDirectory.empty() ? wide : fromWorkingDirectory;
  std::wstring out;
  out.reserve(anchored.size() + 8);  // the long form's prefix, and a root's "\\"
  if (StartsWithShare(anchored)) {
    out = L"\\\\?\\UNC";
    AppendNames(anchored.substr(2), 2, out);
  } else if (StartsWithDrive(anchored)) {
    out = L"\\\\?\\";
    out.append(anchored, 0, 2);
    AppendNames(anchored.substr(2), 0, out);
  } else {
    // No directory to start from: the system tells what it makes of it.
    return std::wstring(anchored);
  }
  return out;
}

std::wstring TypedPath(const std::string& path) { return WideText(path); }

std::string ProgramPath(std::wstring_view path) {
  std::wstring wide;
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    wide = L"//";
    path.remove_prefix(8);
  } else if (path.starts_with(L"\\\\?\\")) {
    path.remove_prefix(4);
  }
  wide.append(path);
  for (wchar_t& c : wide) {
    if (c == L'\\') c = L'/';
  }
  return NarrowText(wide);
}

bool PathOfHandle(HANDLE handle, std::string& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED);
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                       FILE_NAME_NORMALIZED);
  }
  if (length == 0 || length >= buffer.size()) return false;
  path = ProgramPath(std::wstring_view(buffer.data(), length));
  return true;
}

// 10,000,000 ticks past the 1970 mark give 1,000,000,000 ns, one second; earlier times come out
// negative.
int64_t NanosecondsSince1970(int64_t ticks) {
  constexpr int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;
  return (ticks - kTicksFrom1601To1970) * 100;
}

}  // namespace faprobe
