// The renderer: from what the terminal shows and what the screen model
// holds to the bytes that make the terminal show the model. Builds without
// a terminal, so tests can apply its output to a second model and compare.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "console/screen.h"

namespace faprobe {

// Appends to `out` the bytes that change a terminal showing `shown` into
// one showing `target`: changed cells (within the terminal's rows and
// columns, top-left 80x25), colour codes only when they change, and the
// cursor moved to the target's cursor (column 81 shows on column 80). With
// `shown` null the terminal's contents are unknown and every cell is drawn.
// Nothing is appended when `shown` equals `target`. The cursor's visibility
// is left as it is. With `noColor` no colour code is sent: bright
// foregrounds show in bold, backgrounds other than black in reverse.
void RenderFrame(const Screen* shown, const Screen& target, int terminalRows, int terminalColumns,
                 std::string& out, bool noColor = false);

}  // namespace faprobe
