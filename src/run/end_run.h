// The end of the run for every way out but a failure.
#pragma once

namespace faprobe {

// Closes every open record file and ends the program normally (exit code
// 0). Writes nothing and never returns.
[[noreturn]] void EndRun();

}  // namespace faprobe
