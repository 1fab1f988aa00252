/*
 * Closes through the owner, then empties the handle, so a second reset does nothing.
 */
#include "host/file_handle.h"

#include "host/host.h"

namespace faprobe {

void FileHandle::reset() noexcept {
  if (fd_ >= 0 && owner_ != nullptr) owner_->Close(fd_);
  owner_ = nullptr;
  fd_ = -1;
}

}  // namespace faprobe
