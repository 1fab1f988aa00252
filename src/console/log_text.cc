/*
 * Converts screen text in one forward pass: each turn copies the plain run at the front, then
 * consumes either a line-end pair or one single byte.
 */
#include "console/log_text.h"

#include "base/visible_text.h"
#include "terminal/standard_streams.h"

namespace faprobe {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

}  // namespace

void AppendLogText(std::string_view screenText, std::string& out) {
  while (!screenText.empty()) {
    // Runs of bytes shown as they are go in as one block.
    const std::size_t plain = VisibleAsItIsRun(screenText);
    out.append(screenText.data(), plain);
    screenText.remove_prefix(plain);
    if (screenText.empty()) return;
    // The pair is tested before the single-byte rule, so "\r\r\n" gives \x0D and then one line
    // end.
    if (screenText[0] == kCarriageReturn && screenText.size() > 1 && screenText[1] == kLineFeed) {
      out.append(kHostLineEnd);
      screenText.remove_prefix(2);
      continue;
    }
    if (screenText.front() == '\0') {
      out.push_back(' ');
    } else {
      AppendVisibleCp437Byte(static_cast<uint8_t>(screenText[0]), out);
    }
    screenText.remove_prefix(1);
  }
}

}  // namespace faprobe
