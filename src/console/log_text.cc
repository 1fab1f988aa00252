#include "console/log_text.h"

#include "base/visible_text.h"
#include "terminal/standard_streams.h"

namespace faprobe {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
// The bytes the log writes otherwise than visible code page 437 does.
constexpr std::string_view kLogOwnBytes("\0\r", 2);

}  // namespace

void AppendLogText(std::string_view screenText, std::string& out) {
  while (!screenText.empty()) {
    const std::size_t own = screenText.find_first_of(kLogOwnBytes);
    AppendVisibleCp437(screenText.substr(0, own), out);
    if (own == std::string_view::npos) return;
    const bool lineEnd = screenText[own] == kCarriageReturn && own + 1 < screenText.size() &&
                         screenText[own + 1] == kLineFeed;
    if (lineEnd) {
      out.append(kHostLineEnd);
    } else if (screenText[own] == '\0') {
      out.push_back(' ');
    } else {
      AppendVisibleCp437(screenText.substr(own, 1), out);  // a carriage return alone
    }
    screenText.remove_prefix(own + (lineEnd ? 2 : 1));
  }
}

}  // namespace faprobe
