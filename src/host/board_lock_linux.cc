// The board's lock on Linux: flock(LOCK_EX | LOCK_NB) on a descriptor of
// its own, the holder named from /proc/locks.
//
// Why flock and not a record lock (fcntl):
// - A classic record lock (F_SETLK) belongs to the process and goes with
//   the first close of any of its descriptors of the file, and the run
//   opens and closes DBGROUP.CFG again to read the groups: the lock would
//   be gone before the scan began. flock belongs to its open file
//   description, which no other descriptor of the run shares.
// - A record lock that excludes others (F_WRLCK, classic or per open file
//   description) needs a descriptor open for writing, and DBGROUP.CFG is
//   only ever opened for reading (an account that may not write it still
//   runs). flock takes an exclusive lock on a descriptor that only reads.
// - Linux keeps flock locks apart from record locks: a board program (or a
//   DOS emulator that turns DOS locks and sharing modes into record locks)
//   never meets this lock, and both kinds are advisory, so no read or
//   write of the file waits for it. (On an NFS mount Linux sends flock to
//   the server as a lock of the whole file: a board program that locks
//   bytes of DBGROUP.CFG on that mount would meet it there.)
// - The holder's process cannot be asked of flock itself (nor of a lock of
//   an open file description: F_OFD_GETLK answers -1), but /proc/locks
//   lists every flock lock with the process that took it and the device
//   and inode of its file.
//
// The descriptor is opened with O_CLOEXEC (host/file.h), so no program
// started from the run would keep the lock; the run starts none.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

#include "host/board_lock.h"
#include "host/retried_posix.h"

namespace faprobe {

namespace {

// The whole of /proc/locks; empty when it cannot be read.
std::string ProcLocks() {
  std::string text;
  const int fd = Retried([] { return ::open("/proc/locks", O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return text;
  char buffer[8192];
  for (;;) {
    const ssize_t got = Retried([&] { return ::read(fd, buffer, sizeof buffer); });
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// The next word of `line` from `at` on (words are separated by blanks).
std::string_view NextWord(std::string_view line, std::size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
  const std::size_t start = at;
  while (at < line.size() && line[at] != ' ') ++at;
  return line.substr(start, at - start);
}

bool ParsedNumber(std::string_view text, int base, uint64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return ec == std::errc() && end == text.data() + text.size();
}

// Whether `file` ("MAJ:MIN:INODE", the first two in hexadecimal) is the
// file of `status`.
bool IsFile(std::string_view file, const struct stat& status) {
  const std::size_t first = file.find(':');
  const std::size_t second = file.find(':', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  uint64_t deviceMajor = 0;
  uint64_t deviceMinor = 0;
  uint64_t inode = 0;
  return ParsedNumber(file.substr(0, first), 16, deviceMajor) &&
         ParsedNumber(file.substr(first + 1, second - first - 1), 16, deviceMinor) &&
         ParsedNumber(file.substr(second + 1), 10, inode) && deviceMajor == major(status.st_dev) &&
         deviceMinor == minor(status.st_dev) && inode == status.st_ino;
}

// The process of a line of /proc/locks ("1: FLOCK  ADVISORY  WRITE 4242
// fe:00:1234 0 EOF") when it is a held exclusive flock lock of the file;
// 0 otherwise. A request that waits for a lock shows "->" after the number
// and holds nothing.
int64_t FlockHolderIn(std::string_view line, const struct stat& status) {
  std::size_t at = 0;
  (void)NextWord(line, at);  // the lock's number
  if (NextWord(line, at) != "FLOCK") return 0;
  if (NextWord(line, at) != "ADVISORY") return 0;
  if (NextWord(line, at) != "WRITE") return 0;
  uint64_t pid = 0;
  // A process of another PID namespace shows as 0, one of a remote host
  // as a negative number: neither can be named.
  if (!ParsedNumber(NextWord(line, at), 10, pid)) return 0;
  return IsFile(NextWord(line, at), status) ? static_cast<int64_t>(pid) : 0;
}

}  // namespace

BoardLockTry TryBoardLock(int fd, int& err) {
  if (Retried([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) return BoardLockTry::kTaken;
  if (errno == EWOULDBLOCK) return BoardLockTry::kHeld;
  err = errno;
  return BoardLockTry::kFailed;
}

int64_t BoardLockHolder(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return 0;
  const std::string locks = ProcLocks();
  std::size_t start = 0;
  while (start < locks.size()) {
    std::size_t end = locks.find('\n', start);
    if (end == std::string::npos) end = locks.size();
    const int64_t pid = FlockHolderIn(std::string_view(locks).substr(start, end - start), status);
    if (pid > 0) return pid;
    start = end + 1;
  }
  return 0;
}

int64_t ThisProcessId() { return ::getpid(); }

}  // namespace faprobe
