// WriteFormatted and its renderer over every format and item: the text is
// rendered, written to redirected output and drawn on a screen model.
#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/error.h"
#include "console/console.h"
#include "console/format.h"
#include "console/screen.h"
#include "console/screen_ops.h"
#include "fuzz_input.h"
#include "terminal/standard_streams.h"

namespace {

using faprobe::fuzz::Check;

// Works out on its own whether a format has a field, so the renderer can be judged against it: a
// '#' anywhere, or two backslashes with only blanks, or nothing, between them.
bool HasField(std::string_view format) {
  if (format.find('#') != std::string_view::npos) return true;
  for (std::size_t at = format.find('\\'); at != std::string_view::npos;
       at = format.find('\\', at + 1)) {
    const std::size_t end = format.find_first_not_of(' ', at + 1);
    if (end != std::string_view::npos && format[end] == '\\') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  static bool started = false;
  if (!started) {
    faprobe::ConsoleStartOn(faprobe::StreamOnDescriptor(devNull),
                            faprobe::StreamOnDescriptor(devNull));
    started = true;
  }
  faprobe::fuzz::FuzzInput in{data, size};
  const uint8_t kind = faprobe::fuzz::NextByte(in);
  const std::string_view format = faprobe::fuzz::NextPart(in);
  const std::string_view text = faprobe::fuzz::NextPart(in);
  uint32_t raw = 0;
  // Little-endian, and NextByte gives 0 past the end, so a short input still makes a number: bytes
  // 01 02 make 513.
  for (int i = 0; i < 4; ++i) raw |= static_cast<uint32_t>(faprobe::fuzz::NextByte(in)) << (8 * i);

  faprobe::FormatItem item = text;
  // Keeps the low 16 bits only: raw 0xFFFF is -1 here but 65535 as the 32-bit item below.
  if (kind % 3 == 1) item = static_cast<int16_t>(raw);
  if (kind % 3 == 2) item = static_cast<int32_t>(raw);

  // Declared outside the try, so after a raised error the screen below is still drawn, with empty
  // text.
  std::string rendered;
  try {
    rendered = faprobe::RenderFormatted(format, item);
    Check(HasField(format), "a format without a field rendered");
    if (kind % 3 == 0) {
      Check(rendered.size() == format.size(), "a text field keeps the format's width");
    } else {
      Check(rendered.size() >= format.size(), "a number field is never narrower");
      Check(rendered.size() <= format.size() + 12, "a number field grows by its digits only");
    }
  } catch (const faprobe::RunError& error) {
    Check(error.number == faprobe::kIllegalFunctionCall || error.number == faprobe::kTypeMismatch,
          "format errors are 5 and 13");
    // Together with the HasField check after rendering, this demands error 5 exactly when the
    // format has no field; a type mismatch is accepted only when it has one.
    Check((error.number == faprobe::kIllegalFunctionCall) == !HasField(format),
          "error 5 iff no field");
  }
  try {
    faprobe::WriteFormatted(format, item, (kind & 8) != 0);
  } catch (const faprobe::RunError&) {
  }

  faprobe::Screen screen;
  faprobe::ScreenWriteText(screen, rendered);
  Check(screen.row >= 1 && screen.row <= faprobe::kTextAreaRows, "cursor row");
  Check(screen.column >= 1 && screen.column <= faprobe::kScreenColumns + 1, "cursor column");
  return 0;
}
