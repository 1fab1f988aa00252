// Every byte of a file, for tests that compare what a run left on disk.
#pragma once

#include <filesystem>
#include <string>

namespace faprobe::test {

// Throws std::runtime_error when the file cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace faprobe::test
