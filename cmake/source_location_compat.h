// Forced into every file of a build with clang 14, whose libstdc++ header
// <source_location> stays empty because the compiler lacks the builtin it
// asks for. The same class, made from the older builtins that clang 14 has,
// so the sanitizer and fuzzing builds can use clang's runtimes. Builds with
// any other compiler never see this file.
#pragma once

#include <source_location>

#ifndef __cpp_lib_source_location
#define __cpp_lib_source_location 201907L
namespace std {
struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION(),
                                           unsigned line = __builtin_LINE(),
                                           unsigned column = __builtin_COLUMN()) noexcept {
    source_location location;
    location.file_ = file;
    location.function_ = function;
    location.line_ = line;
    location.column_ = column;
    return location;
  }
  constexpr source_location() noexcept = default;
  constexpr unsigned line() const noexcept { return line_; }
  constexpr unsigned column() const noexcept { return column_; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  unsigned line_ = 0;
  unsigned column_ = 0;
};
}  // namespace std
#endif
