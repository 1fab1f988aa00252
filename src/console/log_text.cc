#include "console/log_text.h"

#include <cstdint>

#include "base/ascii_text.h"
#include "base/cp437.h"
#include "terminal/standard_streams.h"

namespace faprobe {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// A byte that the log takes as it is.
bool IsPlain(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return byte >= 0x20 && byte < 0x7F;
}

}  // namespace

void AppendLogText(std::string_view screenText, std::string& out) {
  std::size_t at = 0;
  while (at < screenText.size()) {
    // Runs of plain bytes go in as one block.
    std::size_t end = at;
    while (end < screenText.size() && IsPlain(screenText[end])) ++end;
    out.append(screenText.data() + at, end - at);
    if (end == screenText.size()) break;
    const char c = screenText[end];
    at = end + 1;
    if (c == kCarriageReturn && at < screenText.size() && screenText[at] == kLineFeed) {
      out.append(kHostLineEnd);
      ++at;
      continue;
    }
    const auto byte = static_cast<uint8_t>(c);
    if (byte == 0) {
      out.push_back(' ');
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHexEscape(byte, out);
    } else {
      out.append(Cp437Glyph(byte));
    }
  }
}

}  // namespace faprobe
