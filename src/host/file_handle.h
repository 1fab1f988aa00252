// An open file or directory of the host: its descriptor (a handle's on
// Windows), closed by the host that opened it when the FileHandle goes or
// takes another one. Only a host makes one (host/host.h), so nothing
// outside the host layer opens or closes a descriptor.
#pragma once

#include <utility>

namespace faprobe {

class Host;

class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle() { reset(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept
      : owner_(std::exchange(other.owner_, nullptr)), fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      reset();
      owner_ = std::exchange(other.owner_, nullptr);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  // The host's number of the file, for the host that gave it (and for
  // tests that look at the host's own descriptors).
  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  // Closes the file held, if any.
  void reset() noexcept;

 private:
  friend class Host;
  // A descriptor that `owner` gave and closes.
  FileHandle(Host& owner, int fd) : owner_(&owner), fd_(fd) {}

  Host* owner_ = nullptr;
  int fd_ = -1;
};

}  // namespace faprobe
