// Files on Linux: POSIX calls, and two that only Linux has: O_PATH, a
// descriptor for a file's status alone, and /proc/self/fd, a descriptor
// opened again for reading.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/file.h"
#include "host/host_error.h"
#include "host/retried_posix.h"

namespace faprobe {

namespace {

int Opened(const std::string& path, int flags, int& err, mode_t mode = 0) {
  const int fd = Retried([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  if (fd < 0) err = errno;
  return fd;
}

int AccessRefusal(const std::string& path, int mode) {
  return Retried([&] { return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS); }) == 0 ? 0
                                                                                           : errno;
}

}  // namespace

int OpenFile(const std::string& path, FileAccess access, int& err) {
  const int mode = access == FileAccess::kRead    ? O_RDONLY
                   : access == FileAccess::kWrite ? O_WRONLY
                                                  : O_RDWR;
  // O_NONBLOCK keeps a FIFO of that name from hanging the open; it has no
  // effect on a regular file.
  return Opened(path, mode | O_NOCTTY | O_NONBLOCK, err);
}

int CreateNewFile(const std::string& path, int& err) {
  return Opened(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, err, 0666);
}

int OpenForStatusOnly(const std::string& path, int& err) { return Opened(path, O_PATH, err); }

int OpenOutputFile(const std::string& path, bool createNew, int& err) {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  return Opened(path, createNew ? kFlags | O_CREAT | O_EXCL : kFlags, err, 0666);
}

int OpenForReadingNoLink(const std::string& path, int& err) {
  return Opened(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, err);
}

int MakeWritesWait(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  return 0;
}

int SetWritePosition(int fd, int64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int64_t WriteAtPosition(int fd, const uint8_t* bytes, std::size_t count, int& err) {
  const ssize_t put = ::write(fd, bytes, count);
  if (put < 0) err = errno;
  return put;
}

int RemoveOpenFile(int fd, const std::string& path) {
  // The name is removed through its directory, and only after a check, made
  // just before, that it still leads to the open file: between the two
  // calls another program could still put a file of its own there.
  const std::size_t slash = path.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat opened {};
  if (Retried([&] { return fstat(fd, &opened); }) != 0) return errno;
  int err = 0;
  const int directoryFd = Opened(directory, O_PATH | O_DIRECTORY, err);
  if (directoryFd < 0) return err;
  struct stat named {};
  if (Retried([&] { return fstatat(directoryFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW); }) !=
      0) {
    err = errno;
  } else if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
    err = kHostReplaced;
  } else {
    err = Retried([&] { return unlinkat(directoryFd, name.c_str(), 0); }) != 0 ? errno : 0;
  }
  ::close(directoryFd);
  return err;
}

std::size_t LastNameAt(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

int RenameOver(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int OpenNullDevice(int& err) { return Opened("/dev/null", O_RDWR | O_NOCTTY, err); }

int ReopenForReading(int fd, int& err) {
  return Opened("/proc/self/fd/" + std::to_string(fd), O_RDONLY, err);
}

int64_t DescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
  return static_cast<int64_t>(limit.rlim_cur);
}

int WriteRefusal(const std::string& path) { return AccessRefusal(path, W_OK); }

int CreateRefusal(const std::string& directory) { return AccessRefusal(directory, W_OK | X_OK); }

int64_t ReadAt(int fd, uint8_t* bytes, std::size_t count, int64_t offset, int& err) {
  const ssize_t got =
      Retried([&] { return ::pread(fd, bytes, count, static_cast<off_t>(offset)); });
  if (got < 0) err = errno;
  return got;
}

int64_t WriteAt(int fd, const uint8_t* bytes, std::size_t count, int64_t offset, int& err) {
  const ssize_t put =
      Retried([&] { return ::pwrite(fd, bytes, count, static_cast<off_t>(offset)); });
  if (put < 0) err = errno;
  return put;
}

int64_t EndOfFile(int fd, int& err) {
  // Files are read and written at explicit offsets only, so moving the
  // descriptor's own offset does no harm.
  const off_t length = ::lseek(fd, 0, SEEK_END);
  if (length < 0) err = errno;
  return length;
}

int CutFile(int fd, int64_t length) {
  return Retried([&] { return ::ftruncate(fd, static_cast<off_t>(length)); }) == 0 ? 0 : errno;
}

int FlushToDisk(int fd) {
  if (Retried([&] { return ::fdatasync(fd); }) == 0) return 0;
  // A descriptor that cannot be flushed (a special file, a file system
  // that has no flush) counts as flushed.
  return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS ? 0 : errno;
}

void CloseDescriptor(int fd) {
  // A close interrupted by a signal has still released the descriptor on
  // Linux, so it is not repeated.
  ::close(fd);
}

}  // namespace faprobe
