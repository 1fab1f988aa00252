// The board's lock on Windows: LockFileEx on bytes far past the end of
// DBGROUP.CFG, through a handle that only reads.
//
// A byte-range lock of Windows is mandatory: no other handle may read or
// write the bytes it covers. So the lock covers bytes that hold no data
// and never will (from 0x7FFFFFFF'00000000 on, past any file a board
// keeps): the board's programs read and write the file's real bytes, and
// lock them, as without it. Locking past the end of a file is allowed and
// makes it no longer. The handle shares reading, writing and deletion
// (host/file.h), so an open by a board program that shares reading is not
// refused either.
//
// Windows cannot tell who holds a byte-range lock, so the holder writes
// its process ID into the locks themselves: after the run's lock (byte
// kRunByte, exclusive, taken without waiting) it locks one byte for each
// bit of its ID that is set, then the byte kIdReady. Another run that
// finds kRunByte locked waits a moment for kIdReady, then reads each bit
// by trying a shared lock on its byte, which fails where the holder's
// exclusive lock is, and gives it back at once. The bytes come and go
// with the holder's handle, so a run that ended leaves nothing behind, and
// the ID is read wherever the lock is seen (another session, another
// computer on a share).
#include <io.h>
#include <windows.h>

#include "host/board_lock.h"

namespace faprobe {

namespace {

constexpr uint64_t kRunByte = 0x7FFF'FFFF'0000'0000;
constexpr int kIdBits = 32;
// kRunByte + 1 + i: bit i of the holder's process ID.
constexpr uint64_t kIdReady = kRunByte + 1 + kIdBits;
// A byte of the ID that a reader's try holds for a moment is tried again.
constexpr int kIdTries = 100;
constexpr DWORD kIdTryPauseMs = 1;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFF'FFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Locks the byte at `offset` without waiting: 0, or the system's error
// (ERROR_LOCK_VIOLATION while another handle's lock is in the way).
DWORD LockByte(HANDLE handle, uint64_t offset, bool exclusive) {
  OVERLAPPED at = At(offset);
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return LockFileEx(handle, flags, 0, 1, 0, &at) ? 0 : GetLastError();
}

void UnlockByte(HANDLE handle, uint64_t offset) {
  OVERLAPPED at = At(offset);
  (void)UnlockFileEx(handle, 0, 1, 0, &at);
}

// An exclusive lock of a byte of the ID, tried again while a reader's try
// is in the way.
bool LockIdByte(HANDLE handle, uint64_t offset) {
  for (int attempt = 0; attempt < kIdTries; ++attempt) {
    const DWORD err = LockByte(handle, offset, true);
    if (err == 0) return true;
    if (err != ERROR_LOCK_VIOLATION) return false;
    Sleep(kIdTryPauseMs);
  }
  return false;
}

// Writes `id` into the locks; when a byte cannot be had, kIdReady stays
// free and readers say that the holder cannot be told.
void LockId(HANDLE handle, uint32_t id) {
  for (int bit = 0; bit < kIdBits; ++bit) {
    if ((id >> bit & 1u) == 0) continue;
    if (!LockIdByte(handle, kRunByte + 1 + static_cast<uint64_t>(bit))) return;
  }
  (void)LockIdByte(handle, kIdReady);
}

// Whether another handle holds an exclusive lock on the byte at `offset`.
bool LockedByOther(HANDLE handle, uint64_t offset) {
  const DWORD err = LockByte(handle, offset, false);
  if (err == 0) UnlockByte(handle, offset);
  return err == ERROR_LOCK_VIOLATION;
}

}  // namespace

BoardLockTry TryBoardLock(int fd, int& err) {
  const HANDLE handle = HandleOf(fd);
  const DWORD locked = LockByte(handle, kRunByte, true);
  if (locked == ERROR_LOCK_VIOLATION) return BoardLockTry::kHeld;
  if (locked != 0) {
    err = static_cast<int>(locked);
    return BoardLockTry::kFailed;
  }
  LockId(handle, static_cast<uint32_t>(GetCurrentProcessId()));
  return BoardLockTry::kTaken;
}

int64_t BoardLockHolder(int fd) {
  const HANDLE handle = HandleOf(fd);
  // The holder writes its ID just after it took the lock.
  bool ready = false;
  for (int attempt = 0; attempt < kIdTries && !ready; ++attempt) {
    ready = LockedByOther(handle, kIdReady);
    if (!ready) Sleep(kIdTryPauseMs);
  }
  if (!ready) return 0;
  uint32_t id = 0;
  for (int bit = 0; bit < kIdBits; ++bit) {
    if (LockedByOther(handle, kRunByte + 1 + static_cast<uint64_t>(bit))) id |= 1u << bit;
  }
  // A holder that ended meanwhile took its bytes along.
  return LockedByOther(handle, kIdReady) ? id : 0;
}

int64_t ThisProcessId() { return static_cast<int64_t>(GetCurrentProcessId()); }

}  // namespace faprobe
