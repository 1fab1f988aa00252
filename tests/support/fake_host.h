// A host whose file system lives in memory, for tests that run alike on
// every host: any call can be made to fail (by kind, path and count), a
// read or write to be interrupted after part of its bytes, a call to hang
// until the test releases it, or the files to be changed just before or
// after a call; and every call is counted.
//
// Paths are the program's form, "/" between names, from the root "/"; the
// directories of a file are made with it. A rule matches the calls of its
// kind whose path is the rule's (every path when the rule's is empty): for
// a call on an open file its path is the one it was opened by, for a stat
// in a directory the directory's path, "/" and the name.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"

namespace faprobe::test {

enum class HostCall : uint8_t {
  kOpenFile,
  kCreateNewFile,
  kOpenForStatusOnly,
  kOpenForReadingNoLink,
  kReopenForReading,
  kOpenOutputFile,
  kMakeWritesWait,
  kSetWritePosition,
  kCutFile,
  kWriteSome,
  kTryBoardLock,
  kRenameOver,
  kRemoveOpenFile,
  kReadAt,
  kWriteAt,
  kEndOfFile,
  kFlushToDisk,
  kWriteRefusal,
  kCreateRefusal,
  kStatusOfPath,
  kStatusOfLink,
  kStatusOfOpenFile,
  kStatusInDirectory,
  kBriefStatusOfPath,
  kBriefStatusInDirectory,
  kOpenDirectory,
  kListDirectory,
  kListOpenDirectory,
};

class FakeHost final : public Host {
 public:
  FakeHost();
  ~FakeHost() override;

  // The file system. A file's bytes, cut or grown in place: what a handle
  // open on it sees at once, as another program's change.
  void AddFile(const std::string& path, const std::vector<uint8_t>& bytes);
  void AddDirectory(const std::string& path);
  // A symbolic link, which leads nowhere here: only its own status is had.
  void AddLink(const std::string& path);
  // A FIFO: an output open on it fails with kHostNoReader unless `read`
  // (a program reads it), when what is written to it joins its bytes.
  void AddFifo(const std::string& path, bool read);
  std::vector<uint8_t> Bytes(const std::string& path) const;
  bool Exists(const std::string& path) const;
  void Cut(const std::string& path, std::size_t length);
  void Poke(const std::string& path, std::size_t offset, const std::vector<uint8_t>& bytes);
  // Refuses the running user the right to read or to write the file.
  void RefuseReading(const std::string& path);
  void RefuseWriting(const std::string& path);

  // The next `count` calls of `call` on `path`, after the first `skip`
  // that match, answer host error `error` and do nothing.
  void Fail(HostCall call, const std::string& path, int error, int count = 1, int skip = 0);
  // The next `count` reads or writes that match move at most `moved` bytes
  // and answer how many they moved, as a call that a signal interrupts
  // after it moved some does. (One that moved none the host makes again,
  // unseen above it.)
  void Interrupt(HostCall call, const std::string& path, std::size_t moved, int count = 1,
                 int skip = 0);
  // `change` runs just before, or just after, the next such call.
  void Before(HostCall call, const std::string& path, std::function<void(FakeHost&)> change,
              int skip = 0);
  void After(HostCall call, const std::string& path, std::function<void(FakeHost&)> change,
             int skip = 0);
  // The next such call waits, before it does anything, until Release.
  void Hang(HostCall call, const std::string& path, int skip = 0);
  // Waits until a call hangs; false when none does within `seconds`.
  bool WaitUntilHung(int seconds = 10);
  void Release();

  // From now on the outputs are as after a terminating signal whose grace
  // has passed: a write that did not finish gives its output up, and that
  // output takes no more.
  void GiveUpOutputs();
  // The board's lock on the file `path` is held by another run, whose
  // process ID is `holder`.
  void HoldBoardLock(const std::string& path, int64_t holder);

  // How many calls of `call` were made on `path` (on every path when empty).
  int Calls(HostCall call, const std::string& path = {}) const;
  // How many handles are open now.
  int OpenHandles() const;

  HostResult<FileHandle> OpenFile(const std::string& path, FileAccess access) override;
  HostResult<FileHandle> CreateNewFile(const std::string& path) override;
  HostResult<FileHandle> OpenForStatusOnly(const std::string& path) override;
  HostResult<FileHandle> OpenForReadingNoLink(const std::string& path) override;
  HostResult<FileHandle> ReopenForReading(const FileHandle& file) override;
  HostResult<FileHandle> OpenOutputFile(const std::string& path, bool createNew) override;
  HostStatus MakeWritesWait(const FileHandle& file) override;
  HostStatus SetWritePosition(const FileHandle& file, int64_t offset) override;
  HostStatus CutFile(const FileHandle& file, int64_t length) override;
  HostResult<std::size_t> WriteSome(const FileHandle& file,
                                    std::span<const uint8_t> bytes) override;
  bool OutputAbandoned(const FileHandle& file) override;
  bool StopWritingAfterSignal(const FileHandle& file, bool progressed) override;
  HostResult<bool> TryBoardLock(const FileHandle& file) override;
  int64_t BoardLockHolder(const FileHandle& file) override;
  HostStatus RenameOver(const std::string& from, const std::string& to) override;
  HostStatus RemoveOpenFile(const FileHandle& file, const std::string& path) override;
  HostResult<std::size_t> ReadAt(const FileHandle& file, std::span<uint8_t> bytes,
                                 int64_t offset) override;
  HostResult<std::size_t> WriteAt(const FileHandle& file, std::span<const uint8_t> bytes,
                                  int64_t offset) override;
  HostResult<int64_t> EndOfFile(const FileHandle& file) override;
  HostStatus FlushToDisk(const FileHandle& file) override;
  HostStatus WriteRefusal(const std::string& path) override;
  HostStatus CreateRefusal(const std::string& directory) override;
  HostResult<FileStatus> StatusOfPath(const std::string& path) override;
  HostResult<FileStatus> StatusOfLink(const std::string& path) override;
  HostResult<FileStatus> StatusOfOpenFile(const FileHandle& file) override;
  HostResult<FileStatus> StatusInDirectory(const FileHandle& directory, const std::string& name,
                                           bool ofLink) override;
  // A brief status is the full one here, as on a POSIX host.
  HostResult<FileStatus> BriefStatusOfPath(const std::string& path) override;
  HostResult<FileStatus> BriefStatusInDirectory(const FileHandle& directory,
                                                const std::string& directoryPath,
                                                const std::string& name) override;
  HostResult<FileHandle> OpenDirectory(const std::string& path) override;
  HostResult<FileHandle> ListDirectory(const std::string& path,
                                       const DirectoryEntrySink& each) override;
  HostStatus ListOpenDirectory(const FileHandle& directory,
                               const DirectoryEntrySink& each) override;
  bool FoldsLetterCase() const override { return false; }
  std::size_t PathLimit() const override { return 4096; }

  struct Node;
  struct Rule;
  struct Open;

 private:
  void Close(int fd) override;

  // What the rules make of a call about to be made: its failure, how many
  // bytes it may move, and the changes to run after it.
  struct Verdict {
    int error = 0;
    std::size_t moveAtMost = SIZE_MAX;
    std::vector<std::function<void(FakeHost&)>> after;
  };
  Verdict Enter(HostCall call, const std::string& path, std::unique_lock<std::mutex>& lock);
  void Leave(Verdict& verdict, std::unique_lock<std::mutex>& lock);
  std::shared_ptr<Node> Find(const std::string& path) const;
  HostStatus RefusalOf(HostCall call, const std::string& path);
  std::shared_ptr<Node> Make(const std::string& path, bool directory);
  HostResult<FileHandle> OpenNode(const std::string& path, std::shared_ptr<Node> node, bool read,
                                  bool write);
  const Open* OpenOf(const FileHandle& file) const;
  Open* OpenOf(const FileHandle& file);
  // A call on an open file by the rules: `act` runs on the open file when
  // no rule fails the call, and gives its answer.
  template <typename T, typename Act>
  T OnOpen(HostCall call, const FileHandle& file, Act act);
  HostResult<FileStatus> Stat(HostCall call, const std::string& path);
  void List(const std::string& path, std::vector<std::pair<std::string, FileKind>>& out) const;
  void AddRule(Rule rule);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::shared_ptr<Node>> nodes_;
  std::map<int, std::shared_ptr<Open>> open_;
  std::vector<std::shared_ptr<Rule>> rules_;
  std::map<std::pair<HostCall, std::string>, int> calls_;
  int nextHandle_ = 3;
  uint64_t nextIdentity_ = 1;
  int64_t clockNs_ = 1'700'000'000'000'000'000;
  bool outputsGivenUp_ = false;
  bool hung_ = false;
  bool released_ = false;
};

}  // namespace faprobe::test
