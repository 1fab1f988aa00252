// Waiting for a program the test started, with a bound, so that a run that
// never ends fails its test instead of hanging the suite.
#pragma once

#include <sys/types.h>

namespace faprobe::test {

// Waits for `pid` to end; gives its exit code and the milliseconds waited
// in `elapsedMs`. -1 when it did not end by exit within `seconds` (it is
// then killed and reaped) or was ended by a signal.
int WaitForEnd(pid_t pid, int seconds, double& elapsedMs);

}  // namespace faprobe::test
