// Starts the console afresh over files: standard input reads `input`,
// standard output goes to a file that Output() reads back.
#pragma once

#include <string>
#include <string_view>

namespace faprobe::testing {

struct RedirectedConsole {
  std::string directory;
  int inputFd = -1;
  int outputFd = -1;
};

RedirectedConsole StartRedirectedConsole(std::string_view input);
// Flushes the console and gives everything written to standard output.
std::string RedirectedOutputOf(const RedirectedConsole& console);
// Closes the files and removes their directory.
void StopRedirectedConsole(RedirectedConsole& console);

}  // namespace faprobe::testing
