#include "host/clock.h"

namespace faprobe {

namespace {

class HostClocks final : public Clock {
 public:
  int64_t Wall() const override { return WallClockNanoseconds(); }
  int64_t Monotonic() const override { return MonotonicNanoseconds(); }
};

}  // namespace

const Clock& HostClock() {
  // Never destroyed: a worker left in a host call as the process ends may
  // still read it while the statics are taken down.
  static const HostClocks& clock = *new HostClocks;
  return clock;
}

}  // namespace faprobe
