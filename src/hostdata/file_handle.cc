#include "hostdata/file_handle.h"

#include <unistd.h>

namespace faprobe {

void FileHandle::reset(int fd) noexcept {
  // A close interrupted by a signal has still released the descriptor on
  // Linux, so it is not repeated.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace faprobe
