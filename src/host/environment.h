// The program's environment and working directory, and the host's own
// drives where it has drive letters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace faprobe {

// The environment's entries, each "NAME=value" (UTF-8 on Windows), up to a
// null entry; they hold until the next call or change.
char** EnvironmentEntries();

// Sets variable `name` to `value`, or removes it for no value; a change of
// TZ shows in the local time at once.
void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value);

// The working directory as an absolute host path, "/" between names;
// false when it cannot be had (it was removed, for one).
bool ReadWorkingDirectory(std::string& out);

// When the working directory's path is longer than the host's limit for
// the path of a file to open, so that no file of it can be named from the
// root: the host error that says so, with the path's length and the limit;
// 0 otherwise (also when the working directory cannot be had at all).
int WorkingDirectoryBeyondPathLimit(std::size_t& length, std::size_t& limit);

// `path` with every link followed, "." and ".." resolved, as the working
// directory names it; false when it does not lead anywhere.
bool RealPath(const std::string& path, std::string& out);

// The number the host knows this process by.
long ProcessNumber();

// The host directory that DOS drive `letter` (A to Z) stands for when no
// variable maps it: on a host with drive letters, its own drive of that
// letter ("C:", its root), when there is one; elsewhere none (empty).
std::string HostDriveRoot(char letter);

}  // namespace faprobe
