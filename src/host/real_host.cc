// The real host: the back end of the host the build is for (the _posix.cc,
// _linux.cc or _win32.cc files of host/file.h, host/file_status.h and
// host/directory.h), whose calls make an interrupted call again
// themselves, behind the host interface.
#include <utility>

#include "host/board_lock.h"
#include "host/directory.h"
#include "host/host.h"
#include "host/signals.h"

namespace faprobe {

namespace {

// Puts the back end's free functions behind Host. They report by a descriptor, a count or an error
// number, and the private helpers Opened, Moved, StatusOf and Stated turn these into a HostResult
// or HostStatus. Nothing is kept between calls here: the object has no fields of its own.
class SystemHost final : public Host {
 public:
  HostResult<FileHandle> OpenFile(const std::string& path, FileAccess access) override {
    int err = 0;
    // The `faprobe::` is needed: inside the class the plain name finds the member, which hides the
    // free function of the same name. The same holds for the other qualified calls below.
    const int fd = faprobe::OpenFile(path, access, err);
    return Opened(fd, err);
  }
  HostResult<FileHandle> CreateNewFile(const std::string& path) override {
    int err = 0;
    const int fd = faprobe::CreateNewFile(path, err);
    return Opened(fd, err);
  }
  HostResult<FileHandle> OpenForStatusOnly(const std::string& path) override {
    int err = 0;
    const int fd = faprobe::OpenForStatusOnly(path, err);
    return Opened(fd, err);
  }
  HostResult<FileHandle> OpenForReadingNoLink(const std::string& path) override {
    int err = 0;
    const int fd = faprobe::OpenForReadingNoLink(path, err);
    return Opened(fd, err);
  }
  HostStatus RenameOver(const std::string& from, const std::string& to) override {
    return StatusOf(faprobe::RenameOver(from, to));
  }
  HostStatus RemoveOpenFile(const FileHandle& file, const std::string& path) override {
    return StatusOf(faprobe::RemoveOpenFile(file.get(), path));
  }
  HostResult<std::size_t> ReadAt(const FileHandle& file, std::span<uint8_t> bytes,
                                 int64_t offset) override {
    int err = 0;
    // The span gives both the buffer and the most that may be read, so the two can't disagree.
    const int64_t count = faprobe::ReadAt(file.get(), bytes.data(), bytes.size(), offset, err);
    return Moved(count, err);
  }
  HostResult<std::size_t> WriteAt(const FileHandle& file, std::span<const uint8_t> bytes,
                                  int64_t offset) override {
    int err = 0;
    const int64_t count = faprobe::WriteAt(file.get(), bytes.data(), bytes.size(), offset, err);
    return Moved(count, err);
  }
  HostResult<FileHandle> ReopenForReading(const FileHandle& file) override {
    int err = 0;
    const int fd = faprobe::ReopenForReading(file.get(), err);
    return Opened(fd, err);
  }
  HostResult<int64_t> EndOfFile(const FileHandle& file) override {
    int err = 0;
    const int64_t length = faprobe::EndOfFile(file.get(), err);
    // Only a negative length is a failure; 0 is the valid length of an empty file.
    if (length < 0) return HostStatus::Failed(err);
    return length;
  }
  HostStatus FlushToDisk(const FileHandle& file) override {
    return StatusOf(faprobe::FlushToDisk(file.get()));
  }
  HostStatus WriteRefusal(const std::string& path) override {
    return StatusOf(faprobe::WriteRefusal(path));
  }
  HostStatus CreateRefusal(const std::string& directory) override {
    return StatusOf(faprobe::CreateRefusal(directory));
  }

  HostResult<FileHandle> OpenOutputFile(const std::string& path, bool createNew) override {
    int err = 0;
    const int fd = faprobe::OpenOutputFile(path, createNew, err);
    return Opened(fd, err);
  }
  HostStatus MakeWritesWait(const FileHandle& file) override {
    return StatusOf(faprobe::MakeWritesWait(file.get()));
  }
  HostStatus SetWritePosition(const FileHandle& file, int64_t offset) override {
    return StatusOf(faprobe::SetWritePosition(file.get(), offset));
  }
  HostStatus CutFile(const FileHandle& file, int64_t length) override {
    return StatusOf(faprobe::CutFile(file.get(), length));
  }
  HostResult<std::size_t> WriteSome(const FileHandle& file,
                                    std::span<const uint8_t> bytes) override {
    int err = 0;
    // No offset is passed, unlike in WriteAt. The name needs no `faprobe::`, as no member here is
    // called WriteAtPosition.
    const int64_t count = WriteAtPosition(file.get(), bytes.data(), bytes.size(), err);
    return Moved(count, err);
  }
  bool OutputAbandoned(const FileHandle& file) override {
    // The mark is kept by descriptor number, not by handle, and once set it stays for the rest of
    // the run.
    return faprobe::OutputAbandoned(file.get());
  }
  bool StopWritingAfterSignal(const FileHandle& file, bool progressed) override {
    // False while no terminating signal is pending. After one, the first call starts the clock: a
    // write that makes no progress gets false at 0 ms and true at 50 ms, while one that still
    // progresses gets true from 500 ms on. Once this is true for a descriptor below 64,
    // OutputAbandoned is true for it too.
    return faprobe::StopWritingAfterSignal(file.get(), progressed);
  }

  HostResult<bool> TryBoardLock(const FileHandle& file) override {
    int err = 0;
    // Three outcomes become two kinds of answer: a lock held elsewhere is a successful call whose
    // value is false, and only kFailed is an error. A caller must therefore check for failure
    // before it reads the value.
    switch (faprobe::TryBoardLock(file.get(), err)) {
      case BoardLockTry::kTaken:
        return true;
      case BoardLockTry::kHeld:
        return false;
      case BoardLockTry::kFailed:
        break;
    }
    // Reached only through kFailed, the one outcome for which `err` is used.
    return HostStatus::Failed(err);
  }
  int64_t BoardLockHolder(const FileHandle& file) override {
    return faprobe::BoardLockHolder(file.get());
  }

  HostResult<FileStatus> StatusOfPath(const std::string& path) override {
    FileStatus status;
    // Stated takes `status` by reference and reads it in its body, after the call in the first
    // argument has filled it. Taken by value, it might be copied before that call, as the order of
    // arguments is not fixed.
    return Stated(faprobe::StatusOfPath(path, status), status);
  }
  HostResult<FileStatus> StatusOfLink(const std::string& path) override {
    FileStatus status;
    return Stated(faprobe::StatusOfLink(path, status), status);
  }
  HostResult<FileStatus> StatusOfOpenFile(const FileHandle& file) override {
    FileStatus status;
    return Stated(faprobe::StatusOfOpenFile(file.get(), status), status);
  }
  HostResult<FileStatus> StatusInDirectory(const FileHandle& directory, const std::string& name,
                                           bool ofLink) override {
    FileStatus status;
    return Stated(faprobe::StatusInDirectory(directory.get(), name, status, ofLink), status);
  }

  HostResult<FileStatus> BriefStatusOfPath(const std::string& path) override {
    FileStatus status;
    return Stated(faprobe::BriefStatusOfPath(path, status), status);
  }
  HostResult<FileStatus> BriefStatusInDirectory(const FileHandle& directory,
                                                const std::string& directoryPath,
                                                const std::string& name) override {
    FileStatus status;
    return Stated(faprobe::BriefStatusInDirectory(directory.get(), directoryPath, name, status),
                  status);
  }

  HostResult<FileHandle> OpenDirectory(const std::string& path) override {
    int err = 0;
    const int fd = OpenDirectoryDescriptor(path, err);
    return Opened(fd, err);
  }
  HostResult<FileHandle> ListDirectory(const std::string& path,
                                       const DirectoryEntrySink& each) override {
    DirectoryReader reader;
    if (const int err = reader.Open(path); err != 0) return HostStatus::Failed(err);
    // Taken before the entries are read, because ReadAll closes the reader at its end. The caller
    // gets a handle from the very reader that was listed, with no second look-up of the path,
    // which might by then lead to another directory.
    FileHandle listed = Handle(reader.DuplicateDescriptor());
    // Entries go to `each` as they are read, so on an error the sink may already hold part of the
    // listing. The caller gets the error and no handle, and must not take those entries for the
    // whole directory.
    if (const int err = ReadAll(reader, each); err != 0) return HostStatus::Failed(err);
    return listed;
  }
  HostStatus ListOpenDirectory(const FileHandle& directory,
                               const DirectoryEntrySink& each) override {
    DirectoryReader reader;
    if (const int err = reader.OpenDescriptor(directory.get()); err != 0) {
      return HostStatus::Failed(err);
    }
    // As in ListDirectory, an error may come after some entries were given out.
    return StatusOf(ReadAll(reader, each));
  }

  // Both values are constants of the back end that is built in, the same for every path.
  bool FoldsLetterCase() const override { return kHostFoldsLetterCase; }
  std::size_t PathLimit() const override { return kHostPathLimit; }

 private:
  void Close(int fd) override { CloseDescriptor(fd); }

  // Zero is success; any other number is passed on unchanged as the error.
  static HostStatus StatusOf(int err) { return err == 0 ? HostStatus{} : HostStatus::Failed(err); }
  // Descriptor 0 is valid, so only a negative one is a failure. `err` is read only then: 3 with
  // any `err` becomes a handle, -1 with `err` 2 becomes Failed(2).
  HostResult<FileHandle> Opened(int fd, int err) {
    if (fd < 0) return HostStatus::Failed(err);
    return Handle(fd);
  }
  // A short count is a success: 1000 bytes moved of 4096 asked gives 1000, and 0 gives 0, so
  // callers must compare the count with what they asked for. The sign is checked before the cast,
  // which would turn -1 into a huge size.
  static HostResult<std::size_t> Moved(int64_t count, int err) {
    if (count < 0) return HostStatus::Failed(err);
    return static_cast<std::size_t>(count);
  }
  // On an error `status` is left out of the result, so a partly filled one never reaches the
  // caller.
  static HostResult<FileStatus> Stated(int err, const FileStatus& status) {
    if (err != 0) return HostStatus::Failed(err);
    return status;
  }
  // Reads the rest of the listing into `each`; 0, or the host's error.
  static int ReadAll(DirectoryReader& reader, const DirectoryEntrySink& each) {
    std::string_view name;
    std::optional<FileKind> kind;
    // Next returns false both after the last entry and on an error; `err` tells the two apart.
    int err = 0;
    while (reader.Next(name, kind, err)) each(name, kind);
    // Done on both ends of the loop. The reader has nothing more to give after this, so whatever
    // is needed from it must be taken before ReadAll.
    reader.Close();
    return err;
  }
};

}  // namespace

// The one instance for the whole program, built on the first call; C++ makes that first call safe
// between threads. Callers see only the Host interface.
Host& RealHost() {
  static SystemHost host;
  return host;
}

}  // namespace faprobe
