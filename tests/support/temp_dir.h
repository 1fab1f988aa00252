// A temporary directory for a test, removed with everything in it at the
// end of its scope.
#pragma once

#include <filesystem>

namespace faprobe::test {

struct TempDir {
  // Made under TMPDIR (else /tmp) and named by its real path, as the
  // working directory shows it once a test changes into it.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path path;
};

}  // namespace faprobe::test
