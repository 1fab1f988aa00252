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
#include <string>
#include <string_view>
#include <utility>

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
  RunError(int errorNumber, ErrorAddress errorAddress, int error = 0, std::string path = {})
      : number(errorNumber), address(errorAddress), hostError(error), dosPath(std::move(path)) {}

  int number;
  ErrorAddress address;
  // What the failing operation concerned, for the line on standard error:
  // the host's error number when a host call failed, and the DOS path of
  // the file or lookup (added on the error's way out of the operation).
  int hostError = 0;
  std::string dosPath;
  std::string hostPath;  // a host file that is no board file (the report)
  // Where the DOS path came from, when the board's files built it (an area
  // database's path: SYSPATHS.CFG's data path and a record of
  // DATABASE.CFG), so that a wrong path can be traced to its field.
  std::string origin;
};

// Runs `operation`; an error it raises leaves with `dosPath` as what it
// concerned, unless it names a path already.
template <typename Operation>
decltype(auto) ConcerningPath(std::string_view dosPath, Operation&& operation) {
  try {
    return operation();
  } catch (RunError& error) {
    if (error.dosPath.empty()) error.dosPath = std::string(dosPath);
    throw;
  }
}

// Raises error `number` at `where` (by default the caller's call site).
// Public operations that can fail take a `where` argument defaulted to
// their own caller and pass it on, so the address names the call in run
// control rather than the line deep inside the file layer.
[[noreturn]] void RaiseError(int number,
                             std::source_location where = std::source_location::current());

}  // namespace faprobe
