// The board's lock: an advisory lock that a run of FAPROBE holds on the
// board's DBGROUP.CFG from before it reads the board until it ends, so that
// a second run on the same board (a timer's and a sysop's, or a run that
// outlasts the timer's period) learns of the first instead of checking
// the board and writing its outputs at the same time.
//
// The lock is taken on a descriptor of DBGROUP.CFG opened for reading only
// (never created, never emptied), and no program of the board ever waits
// for it: its reads and writes of the file, and its own locks on the
// file's bytes, go on as without it. It goes when the descriptor is closed
// or the process ends, however it ends; the descriptor is not inherited
// by a program started from the run.
#pragma once

#include <cstdint>

namespace faprobe {

enum class BoardLockTry : uint8_t {
  kTaken,   // this process holds the lock until the descriptor is closed
  kHeld,    // another descriptor holds it: another run
  kFailed,  // the host cannot lock the file (a share without locks)
};

// Tries once, without waiting, for the lock on `fd`, a descriptor of
// DBGROUP.CFG open for reading. kFailed leaves the host's error in `err`.
BoardLockTry TryBoardLock(int fd, int& err);

// The process ID of the run that holds the lock on the file open as `fd`
// (the same file, through a descriptor of its own), as the host numbers
// processes; 0 when the host cannot tell it, or nobody holds it now.
int64_t BoardLockHolder(int fd);

// This process's ID, as BoardLockHolder gives it.
int64_t ThisProcessId();

}  // namespace faprobe
