// The error an operation of the program raises, for tests of failing
// operations.
#pragma once

#include <optional>

#include "base/error.h"

namespace faprobe::test {

// The error that `operation` raises, or none when it returns.
template <typename Operation>
std::optional<RunError> ErrorRaisedBy(Operation&& operation) {
  try {
    operation();
  } catch (const RunError& error) {
    return error;
  }
  return std::nullopt;
}

// The number of the error that `operation` raises, or 0 when it returns.
template <typename Operation>
int RaisedError(Operation&& operation) {
  const std::optional<RunError> error = ErrorRaisedBy(operation);
  return error ? error->number : 0;
}

}  // namespace faprobe::test
