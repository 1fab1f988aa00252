/*
 * Sorts Windows system error codes three ways: into the run's error numbers, into yes-or-no
 * answers that let a caller carry on after a failure, and into text for a person. Codes travel as
 * int, as on every host, and are cast back to DWORD, the unsigned type of the system's codes,
 * before they are compared. The functions share no state and need no order of calls.
 */
#include <windows.h>

#include <string>

#include "base/error.h"
#include "host/host_error.h"
#include "host/system_text_win32.h"

namespace faprobe {

// These are all nonzero, as they must be: HostStatus and HostResult read 0 as a call that worked.
const int kHostNoSuchEntry = ERROR_FILE_NOT_FOUND;
const int kHostNotADirectory = ERROR_DIRECTORY;
const int kHostNotOpen = ERROR_INVALID_HANDLE;
const int kHostEntryExists = ERROR_FILE_EXISTS;
const int kHostLinkNotFollowed = ERROR_CANT_ACCESS_FILE;
const int kHostNoReader = ERROR_PIPE_NOT_CONNECTED;
const int kHostReplaced = ERROR_FILE_INVALID;
const int kHostAccessDenied = ERROR_ACCESS_DENIED;
const int kHostDiskFull = ERROR_DISK_FULL;
const int kHostIoError = ERROR_GEN_FAILURE;
const int kHostInterrupted = ERROR_OPERATION_ABORTED;
const int kHostWriteStalled = ERROR_WRITE_FAULT;

// Several codes give one number, so the number alone cannot tell them apart: ERROR_DISK_FULL and
// ERROR_HANDLE_DISK_FULL both end as kDiskFull.
int ErrorNumberForHostError(int err) {
  switch (static_cast<DWORD>(err)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return kPathNotFound;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_PARAMETER:
      return kBadFileName;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyFiles;
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST:
      return kDeviceUnavailable;
    case ERROR_WRITE_PROTECT:      // a write-protected disk
    case ERROR_SHARING_VIOLATION:  // a file another program holds
    case ERROR_LOCK_VIOLATION:     // a lock held by another program
      return kPermissionDenied;
    // A refused right gets another number than a write-protected disk above, though
    // IsAccessRefusal answers true for both.
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kPathFileAccessError;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return kDiskFull;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kOutOfMemory;
    case ERROR_NOT_READY:
      return kDiskNotReady;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
      return kDiskMediaError;
    case ERROR_SEM_TIMEOUT:
      return kDeviceTimeout;
    default:
      return kDeviceIoError;
  }
}

bool IsMissingEntryError(int err) {
  switch (static_cast<DWORD>(err)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
      return true;
    default:
      return false;
  }
}

// A sharing violation is no miss: the entry is there, so the lookup must not answer "not found".
bool IsLookupMissError(int err) {
  return IsMissingEntryError(err) || static_cast<DWORD>(err) == ERROR_ACCESS_DENIED;
}

bool IsAccessRefusal(int err) {
  return static_cast<DWORD>(err) == ERROR_ACCESS_DENIED ||
         static_cast<DWORD>(err) == ERROR_WRITE_PROTECT;
}

std::string HostErrorText(int err) {
  // In wide characters, given as UTF-8 as every host text is.
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence the
  // cast of a pointer to a pointer. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments
  // are passed for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(err), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // A code without a message gives length 0, and `text` is not read: 99999 would become "error
  // 99999".
  std::string words =
      length != 0 ? NarrowText(std::wstring_view(text, length)) : "error " + std::to_string(err);
  // The words are copied by now; freeing a null pointer does nothing.
  LocalFree(text);
  // The system's messages end with a full stop and a line end; the line on
  // standard error goes on after them.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.' ||
                            words.back() == ' ')) {
    // "Access is denied.\r\n" loses three characters here and ends as "Access is denied".
    words.pop_back();
  }
  return words;
}

void RaiseHostError(int err, std::source_location where) {
  // The raw code goes along with the number, which alone could not give back the system's words.
  throw RunError(ErrorNumberForHostError(err), ErrorAddressOf(where), err);
}

}  // namespace faprobe
