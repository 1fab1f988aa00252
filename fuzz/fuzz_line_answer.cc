// The answer rules of ReadLine, on a line given whole and on redirected
// input read key by key, where every refused line is asked again until the
// input ends.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "console/console.h"
#include "console/line_answer.h"
#include "fuzz_input.h"
#include "terminal/standard_streams.h"

namespace {

using faprobe::fuzz::Check;

// Tests what must hold for any accepted line; no value means that the line was refused, and there
// is nothing to compare.
void CheckAnswer(std::string_view line) {
  const std::optional<std::string> answer = faprobe::AnswerFromLine(line);
  if (!answer) return;
  Check(answer->size() <= line.size(), "an answer longer than its line");
  Check(line.find(*answer) != std::string_view::npos, "an answer is a part of its line");
  // Commas and trailing blanks are judged only in lines without a quote; other lines get just the
  // two checks above.
  if (line.find('"') == std::string_view::npos) {
    Check(answer->find(',') == std::string::npos, "an unquoted answer holds a comma");
    Check(answer->empty() || answer->back() != ' ', "trailing blanks kept");
  }
}

void ReadLinesFrom(std::string_view input) {
  static const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int keys = memfd_create("keys", MFD_CLOEXEC);
  if (keys < 0) std::abort();
  // A short write counts as a failure too, since the loop below relies on the whole input being
  // there.
  if (!input.empty() &&
      write(keys, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    std::abort();
  }
  // Writing left the offset at the end; without the rewind the first ReadLine would find no input.
  lseek(keys, 0, SEEK_SET);
  faprobe::ConsoleStartOn(faprobe::StreamOnDescriptor(keys), faprobe::StreamOnDescriptor(devNull));
  // Each line, answered or refused, takes a carriage return of the input.
  const std::size_t lineEnds =
      static_cast<std::size_t>(std::count(input.begin(), input.end(), '\r'));
  try {
    bool broken = false;
    // One call more than there are carriage returns: "a\rb\r" has two, so a third call must raise
    // the end-of-input error. A refused line uses up its return inside a call, so the error may
    // come sooner.
    for (std::size_t lines = 0; lines <= lineEnds && !broken; ++lines) {
      const faprobe::LineInput line = faprobe::ReadLine();
      broken = line.stop == faprobe::InputStop::kBreak;
      Check(broken || line.stop == faprobe::InputStop::kNone, "no signal was sent");
      Check(line.answer.size() <= 255, "an answer longer than 255");
    }
    // Reached only when no call raised an error; a break is the one accepted way to get here.
    if (!broken) faprobe::fuzz::Fail("more answers than the input has lines");
  } catch (const faprobe::RunError& error) {
    Check(error.number == faprobe::kInputPastEndOfFile, "the input ends with error 62");
  }
  // Moves the console off the key file before it is closed, so that it is not left on a descriptor
  // number that a later open may reuse.
  faprobe::ConsoleStartOn(faprobe::StreamOnDescriptor(devNull),
                          faprobe::StreamOnDescriptor(devNull));
  close(keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckAnswer(bytes);
  ReadLinesFrom(bytes);
  return 0;
}
