// The lock that a run holds on its board (host/board_lock.h), taken before
// the run reads the board or empties its report, and given back when the
// run ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/file_handle.h"
#include "texts/notice_sink.h"

namespace faprobe {

class Host;

// The exit code of a run that ends because another run holds the board's
// lock (the usual code of a failure that a later try may not meet).
inline constexpr int kExitBoardInUse = 75;

// The longest wait that --wait-lock=SECONDS takes: one day.
inline constexpr int64_t kLongestLockWait = 86400;

// The lock while the run holds it: the handle of DBGROUP.CFG it is taken
// on (closed, and the lock given back, when this goes).
struct RunLock {
  FileHandle file;
};

// Takes the lock on the DBGROUP.CFG of the working directory, found on
// `host` as the run finds it, and keeps it in `held` for as long as the run
// goes on. While another run holds it, tries again until `waitSeconds`
// have passed (0: tries once). Gives nothing when the run may go on:
//   - the lock is taken;
//   - there is no DBGROUP.CFG (or no regular file of that name) to lock:
//     the run says it is not found, as without the lock, or meets the
//     error that keeps it from the file;
//   - the host cannot lock the file: the run goes on without the lock, and
//     a line on standard error says so (held in `notices` for the end of
//     the run when standard error is a terminal).
// Else writes the line on standard error that says why the run ends and
// gives its exit code: kExitBoardInUse when another run still holds the
// lock, 128 + n when terminating signal n comes while it waits.
std::optional<int> TakeRunLock(Host& host, int64_t waitSeconds, RunLock& held, NoticeSink& notices);

}  // namespace faprobe
