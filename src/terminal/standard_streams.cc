/*
 * Makes streams from descriptors and forwards the signal checks to the host.
 */
#include "terminal/standard_streams.h"

#include "host/signals.h"
#include "terminal/stream_descriptor.h"

namespace faprobe {

StandardStream StreamOnDescriptor(int descriptor) { return StandardStream{descriptor}; }

// DescriptorOf gives an int, so this picks the other overload instead of recursing.
bool OutputAbandoned(StandardStream stream) { return OutputAbandoned(DescriptorOf(stream)); }

bool StopWritingAfterSignal(StandardStream stream, bool progressed) {
  return StopWritingAfterSignal(DescriptorOf(stream), progressed);
}

}  // namespace faprobe
