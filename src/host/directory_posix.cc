/*
 * Lists directories through a DIR stream that the reader owns and replaces at each new opening.
 * Descriptors given out are separate from that stream, so closing the reader leaves them open.
 */
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/directory.h"
#include "host/retried_posix.h"

namespace faprobe {

struct DirectoryReader::State {
  DIR* dir = nullptr;
};

DirectoryReader::DirectoryReader() : state_(std::make_unique<State>()) {}

DirectoryReader::~DirectoryReader() { Close(); }

int DirectoryReader::Open(const std::string& path) {
  Close();
  state_->dir = Retried([&] { return opendir(path.c_str()); });
  return state_->dir == nullptr ? errno : 0;
}

int DirectoryReader::OpenDescriptor(int fd) {
  Close();
  // fdopendir takes over its descriptor and closedir closes it, so the stream gets a duplicate and
  // the caller's stays open.
  const int listed = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (listed < 0) return errno;
  state_->dir = fdopendir(listed);
  if (state_->dir == nullptr) {
    // Kept before close, which may change errno.
    const int err = errno;
    close(listed);
    return err;
  }
  return 0;
}

namespace {

std::optional<FileKind> KindOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return FileKind::kRegular;
    case DT_DIR:
      return FileKind::kDirectory;
    // The listing tells of the link itself, not of its target, so the caller has to stat.
    case DT_LNK:
    case DT_UNKNOWN:
      return std::nullopt;
    default:
      return FileKind::kOther;
  }
}

}  // namespace

// Needs a successful opening before it, since readdir is given state_->dir as it is.
bool DirectoryReader::Next(std::string_view& name, std::optional<FileKind>& kind, int& err) {
  for (;;) {
    // An interrupted reading leaves the directory's position where it was.
    const dirent* entry = Retried([&] { return readdir(state_->dir); });
    if (entry == nullptr) {
      err = errno;
      return false;
    }
    // Points into the stream's own entry, which the next readdir or closedir may overwrite.
    name = entry->d_name;
    if (name != "." && name != "..") {
      kind = KindOf(entry->d_type);
      return true;
    }
  }
}

int DirectoryReader::DuplicateDescriptor() const {
  return state_->dir == nullptr ? -1 : fcntl(dirfd(state_->dir), F_DUPFD_CLOEXEC, 0);
}

void DirectoryReader::Close() {
  if (state_->dir != nullptr) {
    closedir(state_->dir);
    state_->dir = nullptr;
  }
}

int OpenDirectoryDescriptor(const std::string& path, int& err) {
  // O_DIRECTORY makes the opening fail for anything but a directory.
  const int fd =
      Retried([&] { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) err = errno;
  return fd;
}

}  // namespace faprobe
