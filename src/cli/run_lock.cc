#include "cli/run_lock.h"

#include <algorithm>
#include <utility>

#include "base/error.h"
#include "console/redirected_output.h"
#include "dos/dos_path.h"
#include "dos/host_file_system.h"
#include "host/clock.h"
#include "host/file_status.h"
#include "host/host.h"
#include "host/signals.h"
#include "terminal/standard_streams.h"
#include "texts/ending_notice.h"

namespace faprobe {

namespace {

constexpr int kSignalExitBase = 128;
// How often a run that waits tries for the lock again.
constexpr int64_t kRetryNs = 100'000'000;
constexpr int64_t kSecondNs = 1'000'000'000;

// Opens the board's DBGROUP.CFG for reading, as the run will find it;
// false when there is no regular file of that name to open.
bool OpenGroupFile(Host& host, FileHandle& file, std::string& hostPath) {
  HostFileSystem files{host};
  try {
    const HostFilePath found = ResolveRecordFilePath(files, "DBGROUP.CFG");
    if (!found.exists) return false;
    hostPath = found.path;
  } catch (const RunError&) {
    return false;  // a path the run cannot open either: it says why
  }
  HostResult<FileHandle> opened = host.OpenFile(hostPath, FileAccess::kRead);
  if (!opened.ok()) return false;
  const HostResult<FileStatus> status = host.StatusOfOpenFile(opened.value());
  if (!status.ok() || status.value().kind != FileKind::kRegular) return false;
  file = std::move(opened.value());
  return true;
}

int EndWith(const std::string& line, int exitCode) {
  (void)WriteAllBytes(kStandardError, line);  // what cannot be written is not said
  return exitCode;
}

// On a terminal the line waits for the end of the run, below the screen
// that is yet to be drawn; elsewhere the sink writes it at once, before
// anything of the run (before the screen starts, its outlet holds
// nothing).
void NoteLockNotTaken(std::string line, NoticeSink& notices) {
  if (IsTerminal(kStandardError)) {
    HoldForEnd(notices, std::move(line));
  } else {
    Note(notices, std::move(line));
  }
}

}  // namespace

std::optional<int> TakeRunLock(Host& host, int64_t waitSeconds, RunLock& held,
                               NoticeSink& notices) {
  FileHandle& lock = held.file;
  std::string hostPath;
  if (!OpenGroupFile(host, lock, hostPath)) return std::nullopt;
  const int64_t deadline = MonotonicNanoseconds() + std::max<int64_t>(waitSeconds, 0) * kSecondNs;
  for (;;) {
    const HostResult<bool> taken = host.TryBoardLock(lock);
    if (!taken.ok()) {
      lock.reset();
      NoteLockNotTaken(LockNotTakenNotice(hostPath, taken.error()), notices);
      return std::nullopt;
    }
    if (taken.value()) return std::nullopt;
    if (const int signalNumber = PendingSignal(); signalNumber != 0) {
      return EndWith(LockWaitSignalNotice(signalNumber, host.BoardLockHolder(lock), hostPath),
                     kSignalExitBase + signalNumber);
    }
    const int64_t left = deadline - MonotonicNanoseconds();
    if (left <= 0) {
      return EndWith(BoardInUseNotice(host.BoardLockHolder(lock), hostPath, waitSeconds),
                     kExitBoardInUse);
    }
    PauseUnlessStopped(std::min(left, kRetryNs));
  }
}

}  // namespace faprobe
