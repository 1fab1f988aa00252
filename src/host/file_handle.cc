#include "host/file_handle.h"

#include "host/file.h"
#include "host/host.h"

namespace faprobe {

void FileHandle::reset(int fd) noexcept {
  if (fd_ >= 0) {
    if (owner_ != nullptr) {
      owner_->Close(fd_);
    } else {
      CloseDescriptor(fd_);
    }
  }
  owner_ = nullptr;
  fd_ = fd;
}

}  // namespace faprobe
