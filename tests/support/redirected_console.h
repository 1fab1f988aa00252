// Starts the console afresh over files: standard input reads `input`,
// standard output goes to a file that Output() reads back.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "support/temp_dir.h"

namespace faprobe::test {

struct RedirectedConsole {
  std::unique_ptr<TempDir> directory;  // holds the input and output files
  int inputFd = -1;
  int outputFd = -1;
};

RedirectedConsole StartRedirectedConsole(std::string_view input,
                                         OutputForm form = OutputForm::kScreenText,
                                         KeyInput keys = KeyInput::kRead);
// Flushes the console and gives everything written to standard output.
std::string RedirectedOutputOf(const RedirectedConsole& console);
// Closes the files and removes their directory.
void StopRedirectedConsole(RedirectedConsole& console);

}  // namespace faprobe::test
