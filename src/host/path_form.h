// Host paths between the program and a person. The program holds a host
// path with "/" between its names on every host; a path that a person
// wrote (a drive variable) is brought into that form, and a path shown to
// a person (the report, the audit, standard error) goes out as the host's
// own tools spell it.
#pragma once

#include <string>
#include <string_view>

namespace faprobe {

// A host path as a person wrote it, in the program's form: on Windows each
// "\" becomes "/" ("E:\Boards\C" is "E:/Boards/C"); elsewhere, where "\"
// may be part of a name, it stays as it is.
std::string ProgramFormOfPath(std::string_view written);

// Whether the host spells a path as the program holds it (so that
// AppendShownPath only copies it): true where "/" is the host's separator.
extern const bool kPathsShownAsHeld;

// Appends a host path of the program's form as the host spells it: on
// Windows with "\" between names ("E:\Boards\C\FILES\A.ZIP"); elsewhere as
// it is.
void AppendShownPath(std::string_view path, std::string& out);
inline std::string ShownPath(std::string_view path) {
  std::string shown;
  AppendShownPath(path, shown);
  return shown;
}

}  // namespace faprobe
