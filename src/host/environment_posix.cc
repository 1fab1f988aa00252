#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "host/environment.h"

namespace faprobe {

char** EnvironmentEntries() { return environ; }

void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  // Only the tests change the environment, with none of the program's
  // threads running.
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);  // NOLINT(concurrency-mt-unsafe): no other thread
  } else {
    unsetenv(name.c_str());  // NOLINT(concurrency-mt-unsafe): no other thread runs
  }
  if (name == "TZ") tzset();
}

bool ReadWorkingDirectory(std::string& out) {
  // Doubling a size of zero would never grow, so the buffer starts at 256 bytes or more.
  out.resize(out.capacity() < 256 ? 256 : out.capacity());
  while (getcwd(out.data(), out.size()) == nullptr) {
    if (errno != ERANGE) {
      out.clear();
      return false;
    }
    out.resize(out.size() * 2);
  }
  // Cuts the buffer at getcwd's NUL: "/tmp" leaves 4 bytes, not 256.
  out.resize(std::string_view(out.c_str()).size());
  return true;
}

int WorkingDirectoryBeyondPathLimit(std::size_t& length, std::size_t& limit) {
  std::string path;
  if (!ReadWorkingDirectory(path)) return 0;
  // A path of PATH_MAX bytes or more does not fit with its NUL.
  length = path.size();
  limit = PATH_MAX;
  return length >= limit ? ENAMETOOLONG : 0;
}

bool RealPath(const std::string& path, std::string& out) {
  std::array<char, PATH_MAX> real{};
  if (realpath(path.c_str(), real.data()) == nullptr) return false;
  out.assign(real.data());
  return true;
}

std::string HostDriveRoot(char /*letter*/) { return {}; }

long ProcessNumber() { return static_cast<long>(::getpid()); }

}  // namespace faprobe
