// Real files for tests: a temporary directory tree removed at the end, and
// scoped changes of an environment variable and of the working directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/raised_error.h"  // most tests of a tree check the errors raised
#include "support/temp_dir.h"

namespace faprobe::test {

struct HostTree {
  HostTree();
  HostTree(const HostTree&) = delete;
  HostTree& operator=(const HostTree&) = delete;

  // The host path of `relative` inside the tree ("" gives the tree itself).
  std::string Path(std::string_view relative) const;
  void MakeFile(std::string_view relative, std::string_view content = {}) const;
  void MakeDirectory(std::string_view relative) const;
  void MakeLink(std::string_view relative, const std::string& target) const;
  void MakeFifo(std::string_view relative) const;
  void Remove(std::string_view relative) const;
  void Rename(std::string_view from, std::string_view to) const;

  TempDir dir;
  std::string root;  // dir.path
};

// Sets (or with no value, unsets) an environment variable until the end
// of the scope.
struct ScopedEnvironment {
  ScopedEnvironment(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  std::string name;
  std::optional<std::string> saved;
};

// Changes the working directory until the end of the scope.
struct ScopedWorkingDirectory {
  explicit ScopedWorkingDirectory(const std::string& path);
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

  std::string saved;
};

// Sets TZ (and calls tzset) until the end of the scope.
struct ScopedTimeZone {
  explicit ScopedTimeZone(const std::string& zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  std::optional<std::string> saved;
};

}  // namespace faprobe::test
