// Paths and handles of the Windows back ends, shared by them alone.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace faprobe {

// A path of the program ("/" between names; "C:" for the root of drive C)
// as the system takes it.
std::string SystemPath(const std::string& path);

// A path as the system gives it, in the program's form: "/" between names,
// without the "\\?\" of a long path ("\\?\UNC\" of a share becomes "//").
std::string ProgramPath(std::string_view path);

// The full path of the file or directory open as `handle`, in the
// program's form; false when the system cannot tell it.
bool PathOfHandle(HANDLE handle, std::string& path);

// 100 ns ticks since 1601 as nanoseconds since 1970.
int64_t NanosecondsSince1970(int64_t ticks);

}  // namespace faprobe
