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

// Adds one to a run counter. Past 2,147,483,647 it goes on as a 32-bit
// counter does, at -2,147,483,648, the figure the summary then shows.
inline void CountOne(int32_t& counter) {
  counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1U);
}

}  // namespace faprobe
