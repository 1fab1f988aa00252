/*
 * Runs the console over two files in a temporary directory, so that a test can supply all input
 * beforehand and read the output back. The console calls take no handle: the latest start decides
 * where output goes, and the output must be fetched before StopRedirectedConsole closes its file.
 */
#include "support/redirected_console.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "console/console.h"
#include "host/file.h"
#include "terminal/standard_streams.h"

namespace faprobe::test {

RedirectedConsole StartRedirectedConsole(std::string_view input, OutputForm form, KeyInput keys) {
  RedirectedConsole console;
  console.directory = std::make_unique<TempDir>();
  const std::filesystem::path inputPath = console.directory->path / "input";
  const std::filesystem::path outputPath = console.directory->path / "output";
  // The unnamed stream closes at the end of the statement, so the size check below sees the
  // finished file. Stream errors do not throw by default; a short write shows only there.
  std::ofstream(inputPath, std::ios::binary) << input;
  std::ofstream(outputPath, std::ios::binary).flush();
  if (std::filesystem::file_size(inputPath) != input.size()) {
    throw std::runtime_error("input file");
  }
  int err = 0;
  console.inputFd = OpenFile(inputPath.string(), FileAccess::kRead, err);
  console.outputFd = OpenFile(outputPath.string(), FileAccess::kReadWrite, err);
  if (console.inputFd < 0 || console.outputFd < 0) throw std::runtime_error("open");
  ConsoleStartOn(StreamOnDescriptor(console.inputFd), StreamOnDescriptor(console.outputFd), {},
                 form, keys);
  return console;
}

std::string RedirectedOutputOf(const RedirectedConsole& console) {
  ConsoleFlush();
  std::string bytes;
  uint8_t block[4096];
  int64_t at = 0;
  // Reads from offset 0 on every call, so each result holds the whole output so far, not just what
  // is new.
  for (;;) {
    int err = 0;
    const int64_t got = ReadAt(console.outputFd, block, sizeof block, at, err);
    if (got <= 0) break;
    bytes.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(got));
    at += got;
  }
  return bytes;
}

void StopRedirectedConsole(RedirectedConsole& console) {
  if (console.inputFd >= 0) CloseDescriptor(console.inputFd);
  if (console.outputFd >= 0) CloseDescriptor(console.outputFd);
  // With both at -1, a second stop closes nothing twice.
  console.inputFd = console.outputFd = -1;
  console.directory.reset();
  // Nothing left pointing at the closed files, and never the test's own terminal.
  static const int null = [] {
    int err = 0;
    return OpenNullDevice(err);
  }();
  ConsoleStartOn(StreamOnDescriptor(null), StreamOnDescriptor(null));
}

}  // namespace faprobe::test
