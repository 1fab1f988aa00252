// The descriptor below a stream, for this layer's own back ends only.
#pragma once

#include "terminal/standard_streams.h"

namespace faprobe {

inline int DescriptorOf(StandardStream stream) { return static_cast<int>(stream); }

}  // namespace faprobe
