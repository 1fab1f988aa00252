/*
 * Reads a whole file as raw bytes, in blocks of 64 KiB, and throws when it cannot be opened or the
 * stream breaks midway.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <stdexcept>

namespace faprobe::test {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::string bytes;
  char block[65536];
  // The last, short block makes read fail yet leaves gcount above 0, so its bytes are still
  // appended.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

}  // namespace faprobe::test
