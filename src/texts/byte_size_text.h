// A number of bytes as a person reads it: "512 bytes", "1.4 MiB".
#pragma once

#include <cstdint>
#include <string>

namespace faprobe {

// Below 1024: the bytes ("1 byte", "0 bytes"); else in the largest binary
// unit (KiB, MiB, GiB, TiB, PiB, EiB) that keeps the figure at 1 or more,
// with one decimal, rounded to the nearest (half to even).
std::string ByteSizeText(int64_t bytes);

}  // namespace faprobe
