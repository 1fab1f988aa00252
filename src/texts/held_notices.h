// The lines for standard error held during the run while standard error
// is the terminal the screen is drawn on: they wait for the end of the run
// and then come first below the screen's last output, in the order they
// came up. Of the progress lines that SIGUSR1 asks for, one at most is
// held, the latest: a storm of requests leaves one line, not one per record
// that saw a request.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace faprobe {

struct HeldNotices {
  std::vector<std::string> lines;
  // Where in `lines` the held progress line stands, when one is held.
  std::optional<std::size_t> progressAt;
};

// Holds `line` after the lines held before.
void HoldNotice(HeldNotices& held, std::string line);

// Holds the progress line `line` after the lines held before; a progress
// line held earlier is dropped, so the lines keep the order they came in.
void HoldProgressLine(HeldNotices& held, std::string line);

}  // namespace faprobe
