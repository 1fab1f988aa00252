#include "support/redirected_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "console/console.h"

namespace faprobe::test {

RedirectedConsole StartRedirectedConsole(std::string_view input) {
  RedirectedConsole console;
  console.directory = std::make_unique<TempDir>();
  const std::string inputPath = (console.directory->path / "input").string();
  const int writer = open(inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (writer < 0 ||
      write(writer, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("input file");
  }
  close(writer);
  console.inputFd = open(inputPath.c_str(), O_RDONLY);
  console.outputFd =
      open((console.directory->path / "output").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (console.inputFd < 0 || console.outputFd < 0) throw std::runtime_error("open");
  ConsoleStartOn(console.inputFd, console.outputFd);
  return console;
}

std::string RedirectedOutputOf(const RedirectedConsole& console) {
  ConsoleFlush();
  std::string bytes;
  char block[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t got = pread(console.outputFd, block, sizeof block, at);
    if (got <= 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
    at += got;
  }
  return bytes;
}

void StopRedirectedConsole(RedirectedConsole& console) {
  if (console.inputFd >= 0) close(console.inputFd);
  if (console.outputFd >= 0) close(console.outputFd);
  console.inputFd = console.outputFd = -1;
  console.directory.reset();
  // Nothing left pointing at the closed files, and never the test's own terminal.
  static const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  ConsoleStartOn(devNull, devNull);
}

}  // namespace faprobe::test
