// The area scan: every file record of every chosen area looked up on disk,
// shown, updated and written back.
#pragma once

#include <cstdint>

#include "host/clock.h"
#include "scan/run_state.h"
#include "scan/run_stop.h"

namespace faprobe {

// Takes one key without waiting; ESC stops the run at once (no message, no
// colour change, no summary). Any other key is lost. A pending terminating
// signal stops the run here too, before the key is polled, and so does the
// end of redirected input.
RunStop CheckEscape();

// The polls while records that show nothing are passed over: the areas of
// DATABASE.CFG that were not chosen and the records of DBGROUP.CFG, which a
// huge or sparse file can make millions. A pending terminating signal stops
// the run at every record. On a terminal, ESC is polled too, at most once
// in `kPassOverKeyPauseNs` and not before the walk has lasted that long, so a
// walk of a few records takes no key (a key typed ahead for the area prompt
// stays there) and a walk of millions costs no call per record. Redirected
// input is not read here: each of its bytes answers one of the scan's own
// polls.
struct PassOverPoll {
  explicit PassOverPoll(const Clock& runClock)
      : clock(runClock), nextKeyPollNs(clock.Monotonic()) {}
  const Clock& clock;
  int64_t nextKeyPollNs;  // on the monotonic clock of `clock`
};
inline constexpr int64_t kPassOverKeyPauseNs = 10'000'000;  // 10 ms
RunStop CheckWhilePassingOver(PassOverPoll& poll);

// Walks DATABASE.CFG records 1 to count - 1 (a count of 0 or 1 visits
// none), then writes an empty line. DATABASE.CFG stays open as file
// number 1 to the end of the run. Stops where CheckEscape stops.
RunStop ScanAreas(RunState& state);

}  // namespace faprobe
