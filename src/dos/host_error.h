// The one place that knows the host's error codes: errno values become the
// error numbers of the run.
#pragma once

#include <source_location>

namespace faprobe {

// The error number for a host error `err` (an errno value) of a file
// operation.
int ErrorNumberForHostError(int err);

// Raises the error number for `err`.
[[noreturn]] void RaiseHostError(int err,
                                 std::source_location where = std::source_location::current());

}  // namespace faprobe
