/*
 * Standard input and output by C library descriptor, done with Win32 calls on the handle beneath.
 * Failures come back as -1 with the GetLastError number in `err`.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "host/standard_streams.h"

namespace faprobe {

const int kHostInterrupted = ERROR_OPERATION_ABORTED;
const int kHostWriteStalled = ERROR_WRITE_FAULT;
const std::string_view kHostLineEnd = "\r\n";

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// ReadFile and WriteFile take a 32-bit count, and a plain cast would turn 4 GiB into 0. A larger
// request is cut to 1 GiB, and the caller sees a short count.
constexpr DWORD kLargestCall = DWORD{1} << 30;

}  // namespace

bool IsTerminal(int fd) {
  DWORD mode = 0;
  // The call fails for a file or a pipe; the mode itself is not used.
  return GetConsoleMode(HandleOf(fd), &mode) != 0;
}

int64_t ReadSome(int fd, char* bytes, std::size_t count, int& err) {
  DWORD got = 0;
  const DWORD asked = count < kLargestCall ? static_cast<DWORD>(count) : kLargestCall;
  if (ReadFile(HandleOf(fd), bytes, asked, &got, nullptr)) return got;
  const DWORD last = GetLastError();
  if (last == ERROR_BROKEN_PIPE || last == ERROR_HANDLE_EOF) return 0;  // the writer is gone
  err = static_cast<int>(last);
  return -1;
}

int64_t WriteSome(int fd, const char* bytes, std::size_t count, int& err) {
  DWORD put = 0;
  const DWORD asked = count < kLargestCall ? static_cast<DWORD>(count) : kLargestCall;
  if (WriteFile(HandleOf(fd), bytes, asked, &put, nullptr)) return put;
  err = static_cast<int>(GetLastError());
  return -1;
}

bool OpenClosedStandardHandles() {
  bool allOpen = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (HandleOf(fd) == INVALID_HANDLE_VALUE || HandleOf(fd) == nullptr) {
      const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
      // `_open` may already return `fd` itself, and then nothing is copied or closed. Otherwise
      // `_dup2`, which gives 0 on success, puts NUL at `fd` and the spare is closed.
      if (opened < 0 || (opened != fd && _dup2(opened, fd) != 0)) allOpen = false;
      if (opened >= 0 && opened != fd) _close(opened);
    }
    // The bytes go out as they are: the C library's text mode would add a
    // CR before every LF the program writes.
    _setmode(fd, _O_BINARY);
  }
  return allOpen;
}

}  // namespace faprobe
