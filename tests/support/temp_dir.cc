#include "support/temp_dir.h"

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace faprobe::test {

TempDir::TempDir() {
  // A new name until one is free, made readable and writable by its owner
  // alone.
  std::random_device seed;
  std::mt19937 random(seed());
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "faprobe-test-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error)) {
      std::filesystem::permissions(base / name, std::filesystem::perms::owner_all, error);
      path = std::filesystem::canonical(base / name);
      return;
    }
    if (error)
      throw std::runtime_error("cannot make " + (base / name).string() + ": " + error.message());
  }
  throw std::runtime_error("no free name for a test directory in " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only entries made by a test are still removable once the
  // directory itself is writable again.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

}  // namespace faprobe::test
