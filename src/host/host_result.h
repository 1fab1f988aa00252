// The answer of a host call: what it gives, or the host's error (errno on a
// POSIX host, the system error code on Windows), whose own words the host
// gives on demand. One type for every call of the host interface
// (host/host.h), never a bare number whose meaning depends on the call.
#pragma once

#include <source_location>
#include <string>
#include <utility>

#include "host/host_error.h"

namespace faprobe {

// A call that gives nothing but whether it worked.
class HostStatus {
 public:
  HostStatus() = default;  // worked
  static HostStatus Failed(int err) {
    HostStatus status;
    status.error_ = err;
    return status;
  }

  bool ok() const { return error_ == 0; }
  // The host's error, 0 when the call worked.
  int error() const { return error_; }
  std::string text() const { return HostErrorText(error_); }
  // Raises the error number of a failed call; does nothing when it worked.
  void raiseIfFailed(std::source_location where = std::source_location::current()) const {
    if (error_ != 0) RaiseHostError(error_, where);
  }

 private:
  int error_ = 0;
};

// A call that gives a value of type T when it works.
template <typename T>
class HostResult {
 public:
  HostResult(T value) : value_(std::move(value)) {}          // NOLINT: a call's value is its result
  HostResult(HostStatus failed) : error_(failed.error()) {}  // NOLINT: as is a failure

  bool ok() const { return error_ == 0; }
  int error() const { return error_; }
  HostStatus status() const { return error_ == 0 ? HostStatus{} : HostStatus::Failed(error_); }
  std::string errorText() const { return HostErrorText(error_); }

  // The value; a default T when the call failed.
  T& value() { return value_; }
  const T& value() const { return value_; }
  // The value, or the error number of the failure raised.
  T& valueOrRaise(std::source_location where = std::source_location::current()) {
    if (error_ != 0) RaiseHostError(error_, where);
    return value_;
  }

 private:
  T value_{};
  int error_ = 0;
};

}  // namespace faprobe
