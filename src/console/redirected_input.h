// Redirected input: when standard input is not a terminal, keys are the
// bytes of standard input, read in large blocks.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>

#include "terminal/standard_streams.h"

namespace faprobe {

struct RedirectedInput {
  StandardStream stream = kStandardInput;
  std::string block;     // the last block read
  std::size_t next = 0;  // the next byte of `block` to give
  bool ended = false;    // the end of input was seen
};

// True when a byte is waiting in the block, so that taking it cannot wait.
bool InputBuffered(const RedirectedInput& in);

inline constexpr int kInputEnd = -1;     // the input has ended
inline constexpr int kInputSignal = -2;  // a terminating signal interrupted the read

// The next byte of input (0 to 255), or kInputEnd. While a terminating
// signal is pending the answer is kInputSignal: one noted before the call,
// whether a byte is waiting or not, and one noted during the read (which
// it interrupts when the read waits, and which may have found the end); the
// run ends at this safe point. Any other interrupted read is retried. A
// failed read raises the error number of its host error.
int NextInputByte(RedirectedInput& in,
                  std::source_location where = std::source_location::current());

}  // namespace faprobe
