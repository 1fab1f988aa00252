#include "support/host_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace faprobe::test {

namespace {

void Check(bool ok, std::string_view what) {
  if (!ok) {
    throw std::runtime_error("test tree: " + std::string(what));
  }
}

}  // namespace

HostTree::HostTree() : root(dir.path.string()) {}

std::string HostTree::Path(std::string_view relative) const {
  return relative.empty() ? root : root + "/" + std::string(relative);
}

void HostTree::MakeFile(std::string_view relative, std::string_view content) const {
  std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  Check(out.good(), "write " + std::string(relative));
}

void HostTree::MakeDirectory(std::string_view relative) const {
  Check(mkdir(Path(relative).c_str(), 0755) == 0, "mkdir " + std::string(relative));
}

void HostTree::MakeLink(std::string_view relative, const std::string& target) const {
  Check(symlink(target.c_str(), Path(relative).c_str()) == 0, "symlink " + std::string(relative));
}

void HostTree::MakeFifo(std::string_view relative) const {
  Check(mkfifo(Path(relative).c_str(), 0644) == 0, "mkfifo " + std::string(relative));
}

void HostTree::Remove(std::string_view relative) const {
  Check(std::filesystem::remove(Path(relative)), "remove " + std::string(relative));
}

void HostTree::Rename(std::string_view from, std::string_view to) const {
  std::filesystem::rename(Path(from), Path(to));
}

ScopedEnvironment::ScopedEnvironment(std::string variableName,
                                     const std::optional<std::string>& value)
    : name(std::move(variableName)) {
  if (const char* old = std::getenv(name.c_str())) {
    saved = old;
  }
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (saved) {
    setenv(name.c_str(), saved->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& path)
    : saved(std::filesystem::current_path().string()) {
  Check(chdir(path.c_str()) == 0, "chdir " + path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  if (chdir(saved.c_str()) != 0) {
    std::abort();  // the rest of the tests would run in the wrong place
  }
}

ScopedTimeZone::ScopedTimeZone(const std::string& zone) {
  if (const char* old = std::getenv("TZ")) {
    saved = old;
  }
  setenv("TZ", zone.c_str(), 1);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace faprobe::test
