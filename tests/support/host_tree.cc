/*
 * Builds and alters a real directory tree for a test, and swaps process-wide state for the length
 * of a scope. The tree's methods resolve a relative name against the root and turn a failure into
 * an exception. The scoped types save the old value when made and put it back when destroyed, so
 * nested ones must end in reverse order. The environment and the working directory belong to the
 * whole process, so other threads see the change too.
 */
#include "support/host_tree.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "host/environment.h"

namespace faprobe::test {

namespace {

void Check(bool ok, std::string_view what) {
  if (!ok) {
    throw std::runtime_error("test tree: " + std::string(what));
  }
}

}  // namespace

// The member dir is declared before root, so the directory already exists when its path is copied.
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
  std::error_code error;
  // An existing directory gives false without an error, so it fails here too; missing parents are
  // not made.
  Check(std::filesystem::create_directory(Path(relative), error) && !error,
        "mkdir " + std::string(relative));
}

void HostTree::MakeLink(std::string_view relative, const std::string& target) const {
  std::error_code error;
  // The target is stored as given, not resolved against the tree, and need not exist.
  std::filesystem::create_symlink(target, Path(relative), error);
  Check(!error, "symlink " + std::string(relative));
}

void HostTree::Remove(std::string_view relative) const {
  // A missing name gives false and fails the check; other errors are thrown by the library itself.
  Check(std::filesystem::remove(Path(relative)), "remove " + std::string(relative));
}

void HostTree::Rename(std::string_view from, std::string_view to) const {
  std::filesystem::rename(Path(from), Path(to));
}

ScopedEnvironment::ScopedEnvironment(std::string variableName,
                                     const std::optional<std::string>& value)
    : name(std::move(variableName)) {
  // The text is copied because a later change of the environment may invalidate the pointer. A
  // variable that was unset leaves saved empty, which makes the destructor unset it again.
  if (const char* old = std::getenv(name.c_str())) {
    saved = old;
  }
  SetEnvironmentValue(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironmentValue(name, saved); }

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& path)
    : saved(std::filesystem::current_path().string()) {
  std::error_code error;
  std::filesystem::current_path(path, error);
  Check(!error, "chdir " + path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code error;
  std::filesystem::current_path(saved, error);
  if (error) {
    std::abort();  // the rest of the tests would run in the wrong place
  }
}

ScopedTimeZone::ScopedTimeZone(const std::string& zone) {
  if (const char* old = std::getenv("TZ")) {
    saved = old;
  }
  SetEnvironmentValue("TZ", zone);
}

ScopedTimeZone::~ScopedTimeZone() { SetEnvironmentValue("TZ", saved); }

}  // namespace faprobe::test
