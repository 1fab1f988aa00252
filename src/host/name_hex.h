// A host path as the digits a reader rebuilds its exact name from, for an
// output whose text had to escape something in it: on a POSIX host the
// bytes of the name, two lower-case hexadecimal digits each; on Windows the
// UTF-16 code units the system names the file by (the program's bytes
// read as the host layer reads them: UTF-8, and code page 437 for any
// other byte), four digits each.
#pragma once

#include <string>
#include <string_view>

namespace faprobe {

void AppendHostNameHex(std::string_view path, std::string& out);

}  // namespace faprobe
