// The fuzz targets' input: a few parts, each a 16-bit little-endian length
// and that many bytes. A part cut short by the end of the input is
// shortened; parts past the end are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace faprobe::fuzz {

struct FuzzInput {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

inline std::string_view NextPart(FuzzInput& in) {
  if (in.size - in.at < 2) {
    in.at = in.size;
    return {};
  }
  std::size_t length = static_cast<std::size_t>(in.data[in.at]) |
                       (static_cast<std::size_t>(in.data[in.at + 1]) << 8);
  in.at += 2;
  if (length > in.size - in.at) length = in.size - in.at;
  const std::string_view part(reinterpret_cast<const char*>(in.data + in.at), length);
  in.at += length;
  return part;
}

inline uint8_t NextByte(FuzzInput& in) { return in.at < in.size ? in.data[in.at++] : 0; }

// Fails the input so that libFuzzer keeps it as a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

}  // namespace faprobe::fuzz
