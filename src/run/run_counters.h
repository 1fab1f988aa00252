// What the scan counts for the summary.
#pragma once

#include <cstdint>

namespace faprobe {

// 32-bit, so areas of more than 32,767 records are counted whole.
struct RunCounters {
  int32_t directories = 0;  // chosen areas
  int32_t processed = 0;    // file records read
  int32_t found = 0;        // files found
  int32_t missing = 0;      // files not found
};

}  // namespace faprobe
