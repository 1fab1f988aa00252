// An open file or directory of the host: its descriptor (a handle's on
// Windows), closed by the host that opened it when the FileHandle goes or
// takes another one. Nothing outside the host layer closes a descriptor.
#pragma once

#include <utility>

namespace faprobe {

class Host;

class FileHandle {
 public:
  FileHandle() = default;
  // A descriptor of the real host's, opened by the functions of host/file.h.
  explicit FileHandle(int fd) : fd_(fd) {}
  // A descriptor that `owner` gave and closes.
  FileHandle(Host& owner, int fd) : owner_(&owner), fd_(fd) {}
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

  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  // Closes the descriptor held, if any, and holds the real host's `fd`
  // instead.
  void reset(int fd = -1) noexcept;

 private:
  Host* owner_ = nullptr;  // null: the real host's descriptor
  int fd_ = -1;
};

}  // namespace faprobe
