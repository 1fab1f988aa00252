/*
 * Replaces a held descriptor, closing the old one before storing the new.
 */
#include "records/file_handle.h"

#include "host/file.h"

namespace faprobe {

void FileHandle::reset(int fd) noexcept {
  if (fd_ >= 0) CloseDescriptor(fd_);
  fd_ = fd;
}

}  // namespace faprobe
