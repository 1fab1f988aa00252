// The one place that knows the host's error codes: a host error (errno on
// a POSIX host, the system error code on Windows) becomes the error number
// of the run.
#pragma once

#include <source_location>
#include <string>

namespace faprobe {

// Host errors the program gives itself or looks for: no such entry, an
// entry that is no directory where one is needed, a file that is not open,
// an entry already there where a new one was to be made.
extern const int kHostNoSuchEntry;
extern const int kHostNotADirectory;
extern const int kHostNotOpen;
extern const int kHostEntryExists;
// An open that met a symbolic link it does not follow, an open of a FIFO
// that no program reads, a name that leads to another file than before.
extern const int kHostLinkNotFollowed;
extern const int kHostNoReader;
extern const int kHostReplaced;
// A right refused to the running user, a disk with no room left, a device
// that failed to read or write.
extern const int kHostAccessDenied;
extern const int kHostDiskFull;
extern const int kHostIoError;
// A call that a signal interrupted before it moved a byte (only the calls
// that say so answer it), and a write that moved no byte and gave no
// error of its own.
extern const int kHostInterrupted;
extern const int kHostWriteStalled;

// The error number for a host error `err` of a file operation.
int ErrorNumberForHostError(int err);

// Whether host error `err` means that a name of the path is not there in a
// usable form (no such entry, not a directory, a loop of links, too long).
bool IsMissingEntryError(int err);

// Whether a lookup that met host error `err` answers "not found" instead of
// ending the run: the entry is missing or may not be seen.
bool IsLookupMissError(int err);

// Whether host error `err` refuses an access by rights (permissions, a
// read-only disk or file), so that an open may fall back to fewer rights.
bool IsAccessRefusal(int err);

// The host's own words for `err`, for the line on standard error.
std::string HostErrorText(int err);

// Raises the error number for `err`.
[[noreturn]] void RaiseHostError(int err,
                                 std::source_location where = std::source_location::current());

}  // namespace faprobe
