// Paths and handles of the Windows back ends, shared by them alone.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "host/system_text_win32.h"

namespace faprobe {

// A path of the board's (its drives, directories and files; "/" or "\"
// between names, "C:" for the root of drive C) as the system takes it:
// wide, its names through WideText, in the long form ("\\?\C:\...",
// "\\?\UNC\server\share\...") with "\" between names and "." and ".."
// resolved, so that every name is reached as it is spelt. A name that
// Windows keeps for a device (NUL.ZIP, CON, COM1, CONIN$) is then a file
// like any other, and a name that ends in a dot or a blank keeps it. A
// path that is not absolute starts from the working directory, one that
// starts with "\" from its drive's root. A path already in the long form
// or the device form ("\\.\") is taken as it is.
std::wstring SystemPath(const std::string& path);

// A path that a person typed (the report's or the audit's file), as the
// system takes such a name in a console: "NUL" is the null device there.
std::wstring TypedPath(const std::string& path);

// A path as the system gives it, in the program's form: UTF-8, "/" between
// names, without the "\\?\" of a long path ("\\?\UNC\" of a share becomes
// "//").
std::string ProgramPath(std::wstring_view path);

// The full path of the file or directory open as `handle`, in the
// program's form; false when the system cannot tell it.
bool PathOfHandle(HANDLE handle, std::string& path);

// 100 ns ticks since 1601 as nanoseconds since 1970.
int64_t NanosecondsSince1970(int64_t ticks);

}  // namespace faprobe
