#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "host/signals_win32.h"
#include "host/thread.h"
#include "terminal/standard_streams.h"
#include "terminal/stream_descriptor.h"

namespace faprobe {

// NUL ends at once, and no device of the host gives bytes without end.
const char* const kEndlessInputRedirection = "";
const std::string_view kHostLineEnd = "\r\n";

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

constexpr DWORD kLargestCall = DWORD{1} << 30;

// One ReadFile: how many bytes came, 0 at the end of the input (a pipe
// whose writer is gone ends it too), or -1 with the error.
int64_t ReadNow(int fd, char* bytes, std::size_t count, int& err) {
  DWORD got = 0;
  const DWORD asked = count < kLargestCall ? static_cast<DWORD>(count) : kLargestCall;
  if (ReadFile(HandleOf(fd), bytes, asked, &got, nullptr)) return got;
  const DWORD last = GetLastError();
  if (last == ERROR_BROKEN_PIPE || last == ERROR_HANDLE_EOF) return 0;  // the writer is gone
  err = static_cast<int>(last);
  return -1;
}

// A read of a pipe or a device waits for as long as the other end likes,
// and nothing interrupts a waiting ReadFile: the console's control handler
// runs on a thread of its own. Such reads are made by a thread of their
// own, one at a time, into its block; the caller waits for the answer and
// for the stop notice together, so a terminating signal ends the wait at
// once and nothing polls meanwhile. A read the signal left waiting goes
// on; its bytes come with the next read of the same handle.
struct WaitingReads {
  HANDLE wanted = nullptr;  // auto-reset: a read is asked for
  HANDLE done = nullptr;    // auto-reset: its answer is in
  bool tried = false;       // the thread was asked for (made or not)
  bool running = false;     // the thread runs
  int fd = -1;              // the handle the thread reads, once it has read one
  bool waiting = false;     // a read is asked for and its answer not yet taken
  int64_t got = 0;          // the answer of the last read
  int err = 0;
  std::size_t next = 0;  // the bytes of the block given so far
  char block[64 * 1024];
};

WaitingReads& Waiting() {
  static WaitingReads reads;
  return reads;
}

void ReadForOthers(void* argument) {
  WaitingReads& reads = *static_cast<WaitingReads*>(argument);
  for (;;) {
    WaitForSingleObject(reads.wanted, INFINITE);
    reads.got = ReadNow(reads.fd, reads.block, sizeof reads.block, reads.err);
    SetEvent(reads.done);
  }
}

bool ReaderRunning(WaitingReads& reads) {
  if (reads.tried) return reads.running;
  reads.tried = true;
  reads.wanted = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  reads.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  WorkerThread thread;
  if (reads.wanted == nullptr || reads.done == nullptr ||
      !StartWorkerThread(ReadForOthers, &reads, 64 * 1024, "input", thread)) {
    return false;
  }
  DetachWorkerThread(thread);
  reads.running = true;
  return true;
}

// Whether a read of `fd` may wait for its bytes: anything but a disk file.
// Asked before the handle's first read only: once its thread waits in a
// read, another call on the handle could wait behind it.
bool ReadMayWait(const WaitingReads& reads, int fd) {
  return fd == reads.fd || GetFileType(HandleOf(fd)) != FILE_TYPE_DISK;
}

// The bytes of the thread's last read not yet given.
std::size_t Left(const WaitingReads& reads) {
  return reads.got > 0 ? static_cast<std::size_t>(reads.got) - reads.next : 0;
}

// The read of `fd` through the thread, or the bytes left of its last one.
int64_t ReadThroughThread(WaitingReads& reads, int fd, char* bytes, std::size_t count, int& err) {
  if (!reads.waiting && Left(reads) == 0) {
    reads.fd = fd;
    reads.next = 0;
    reads.waiting = true;
    SetEvent(reads.wanted);
  }
  if (reads.waiting) {
    const HANDLE waits[2] = {StopNoticeEvent(), reads.done};
    const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (waited == WAIT_OBJECT_0) {
      err = kHostInterrupted;
      return -1;
    }
    if (waited != WAIT_OBJECT_0 + 1) {
      err = static_cast<int>(GetLastError());
      return -1;
    }
    reads.waiting = false;
    if (reads.got <= 0) {
      err = reads.err;
      return reads.got;
    }
  }
  const std::size_t given = std::min(count, Left(reads));
  std::memcpy(bytes, reads.block + reads.next, given);
  reads.next += given;
  return static_cast<int64_t>(given);
}

}  // namespace

bool IsTerminal(StandardStream stream) {
  DWORD mode = 0;
  return GetConsoleMode(HandleOf(DescriptorOf(stream)), &mode) != 0;
}

int64_t ReadSome(StandardStream stream, char* bytes, std::size_t count, int& err) {
  const int fd = DescriptorOf(stream);
  WaitingReads& reads = Waiting();
  // While the thread holds a waiting read or bytes of another handle, this
  // one is read at once.
  const bool heldForOther = reads.fd != fd && (reads.waiting || Left(reads) > 0);
  if (heldForOther || !ReadMayWait(reads, fd) || !ReaderRunning(reads)) {
    return ReadNow(fd, bytes, count, err);
  }
  return ReadThroughThread(reads, fd, bytes, count, err);
}

int64_t WriteSome(StandardStream stream, const char* bytes, std::size_t count, int& err) {
  DWORD put = 0;
  const DWORD asked = count < kLargestCall ? static_cast<DWORD>(count) : kLargestCall;
  if (WriteFile(HandleOf(DescriptorOf(stream)), bytes, asked, &put, nullptr)) return put;
  err = static_cast<int>(GetLastError());
  return -1;
}

bool OpenClosedStandardHandles() {
  bool allOpen = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (HandleOf(fd) == INVALID_HANDLE_VALUE || HandleOf(fd) == nullptr) {
      const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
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
