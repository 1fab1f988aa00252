// Error numbers of the run, their messages, and the raising of an error.
//
// No part of FAPROBE handles an error. A failing operation calls RaiseError
// with its error number; that never returns to the caller. The error travels
// as a RunError to main(), which ends the run with the error report: all
// files closed, one report line, exit code 255. Ordinary ends of the run
// (ESC, a signal, a break) are no errors: the run returns them as values.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

namespace faprobe {

// The error numbers that FAPROBE's operations can raise.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  kUnprintableError = 255,
};

// The message of an error number; a number without an entry gives the
// message of 255, "Unprintable error".
std::string_view ErrorMessage(int number);

// The place in FAPROBE's code where a failing operation was called, shown in
// the report as SSSS:OOOO. It is derived from the file name (without its
// directories) and the line of the call, so the same code gives the same
// address in every build.
struct ErrorAddress {
  uint16_t segment;
  uint16_t offset;
};

ErrorAddress ErrorAddressOf(const std::source_location& where);

// What RaiseError throws. Only main() catches it.
struct RunError {
  int number;
  ErrorAddress address;
};

// Raises error `number` at `where` (by default the caller's call site).
// Public operations that can fail take a `where` argument defaulted to
// their own caller and pass it on, so the address names the call in run
// control rather than the line deep inside the file layer.
[[noreturn]] void RaiseError(int number,
                             std::source_location where = std::source_location::current());

}  // namespace faprobe
