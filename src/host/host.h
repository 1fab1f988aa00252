// The host as the record files, the directory indexes, the lookups, the
// board's lock and the outputs reach it: files opened, read and written at
// explicit offsets, renamed and removed, the status of entries, the
// listings of directories, the outputs' writes and what a terminating
// signal makes of them. It is passed in (the run's
// HostFileSystem holds one), so that a test can put a host of its own in
// its place: a file system in memory that fails, cuts or holds any call.
//
// Every answer is a HostResult or a HostStatus: a value, or the host's
// error. A call that a signal interrupts before it moved anything is made
// again by the host and never answers an error for it; one interrupted
// after it moved some bytes answers how many it moved. An open file or
// directory is a FileHandle, which the host that gave it closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/file.h"
#include "host/file_handle.h"
#include "host/file_status.h"
#include "host/host_result.h"

namespace faprobe {

// Called with each name of a listing (without "." and ".."), valid for the
// call only, and the kind the listing tells of the entry without a stat:
// none when it tells nothing sure (a link, or a file system that gives no
// kinds).
using DirectoryEntrySink = std::function<void(std::string_view name, std::optional<FileKind>)>;

class Host {
 public:
  Host() = default;
  virtual ~Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Opens a board's file as host/file.h's OpenFile, CreateNewFile and
  // OpenForStatusOnly do.
  virtual HostResult<FileHandle> OpenFile(const std::string& path, FileAccess access) = 0;
  virtual HostResult<FileHandle> CreateNewFile(const std::string& path) = 0;
  virtual HostResult<FileHandle> OpenForStatusOnly(const std::string& path) = 0;
  // Opens a file the user named for reading, as host/file.h's
  // OpenForReadingNoLink does: no link in its last name is followed.
  virtual HostResult<FileHandle> OpenForReadingNoLink(const std::string& path) = 0;
  // Gives the program's own file `from` the name `to` in one step, and
  // removes the file open as `file`, which its open made as `path`, and
  // never another (host/file.h's RenameOver and RemoveOpenFile).
  virtual HostStatus RenameOver(const std::string& from, const std::string& to) = 0;
  virtual HostStatus RemoveOpenFile(const FileHandle& file, const std::string& path) = 0;
  // Reads or writes up to all of `bytes` at `offset`, in one call: how
  // many, 0 on a read at the end of the file.
  virtual HostResult<std::size_t> ReadAt(const FileHandle& file, std::span<uint8_t> bytes,
                                         int64_t offset) = 0;
  virtual HostResult<std::size_t> WriteAt(const FileHandle& file, std::span<const uint8_t> bytes,
                                          int64_t offset) = 0;
  // A read-only handle of its own on the file open as `file`
  // (host/file.h's ReopenForReading), whose closing is no concern of the
  // other's.
  virtual HostResult<FileHandle> ReopenForReading(const FileHandle& file) = 0;
  // Where the file ends now; asks for nothing else, not even its times.
  virtual HostResult<int64_t> EndOfFile(const FileHandle& file) = 0;
  // Has the host store the file's data on the disk before it answers.
  virtual HostStatus FlushToDisk(const FileHandle& file) = 0;
  // The error that would refuse writing to `path`, or creating a file in
  // `directory`, to the running user; worked when nothing would.
  virtual HostStatus WriteRefusal(const std::string& path) = 0;
  virtual HostStatus CreateRefusal(const std::string& directory) = 0;

  // The program's own outputs, files the user named (the report, the
  // audit): opened as host/file.h's OpenOutputFile (no link followed,
  // nothing emptied, no wait for a FIFO's reader), its writes made to wait
  // for room, the position of its writes moved, cut to `length` bytes.
  virtual HostResult<FileHandle> OpenOutputFile(const std::string& path, bool createNew) = 0;
  virtual HostStatus MakeWritesWait(const FileHandle& file) = 0;
  virtual HostStatus SetWritePosition(const FileHandle& file, int64_t offset) = 0;
  virtual HostStatus CutFile(const FileHandle& file, int64_t length) = 0;
  // Writes up to all of `bytes` at the output's position, in one call: how
  // many. Unlike the other calls, one that a signal interrupts before it
  // moved a byte answers kHostInterrupted and is not made again.
  virtual HostResult<std::size_t> WriteSome(const FileHandle& file,
                                            std::span<const uint8_t> bytes) = 0;
  // host/signals.h's rules for output once a terminating signal is
  // pending, for the output open as `file`: whether it takes no more
  // output, and whether to give it up after a write that did not finish
  // (`progressed` when it wrote something).
  virtual bool OutputAbandoned(const FileHandle& file) = 0;
  virtual bool StopWritingAfterSignal(const FileHandle& file, bool progressed) = 0;

  // The board's lock (host/board_lock.h) on `file`, a file open for
  // reading: tried once, without waiting; true when taken (held until the
  // handle closes), false when another run holds it, the host's error when
  // it cannot lock the file. The process ID of the run that holds it, 0
  // when the host cannot tell.
  virtual HostResult<bool> TryBoardLock(const FileHandle& file) = 0;
  virtual int64_t BoardLockHolder(const FileHandle& file) = 0;

  // The status of a path (links followed), of a link itself, of an open
  // file, and of entry `name` of the directory open as `directory`
  // (links followed unless `ofLink`).
  virtual HostResult<FileStatus> StatusOfPath(const std::string& path) = 0;
  virtual HostResult<FileStatus> StatusOfLink(const std::string& path) = 0;
  virtual HostResult<FileStatus> StatusOfOpenFile(const FileHandle& file) = 0;
  virtual HostResult<FileStatus> StatusInDirectory(const FileHandle& directory,
                                                   const std::string& name, bool ofLink) = 0;
  // The brief status of a path, and of entry `name` of the directory open
  // as `directory`, which a status of `directoryPath` has just shown, as
  // host/file_status.h's BriefStatusOfPath and BriefStatusInDirectory tell
  // them: what one call of the host tells (without an identity where only a
  // handle tells one). Brief statuses compare with brief statuses only.
  virtual HostResult<FileStatus> BriefStatusOfPath(const std::string& path) = 0;
  virtual HostResult<FileStatus> BriefStatusInDirectory(const FileHandle& directory,
                                                        const std::string& directoryPath,
                                                        const std::string& name) = 0;

  // Opens directory `path` for StatusInDirectory and ListOpenDirectory.
  virtual HostResult<FileHandle> OpenDirectory(const std::string& path) = 0;
  // Lists directory `path` into `each`; gives a handle of the directory
  // listed, for StatusInDirectory, which is not open when none can be had.
  virtual HostResult<FileHandle> ListDirectory(const std::string& path,
                                               const DirectoryEntrySink& each) = 0;
  // Lists the directory open as `directory` into `each`.
  virtual HostStatus ListOpenDirectory(const FileHandle& directory,
                                       const DirectoryEntrySink& each) = 0;

  // Whether the host's file system finds a name in any letter case by
  // itself (see kHostFoldsLetterCase), and the length of the longest path
  // it takes with its terminating NUL.
  virtual bool FoldsLetterCase() const = 0;
  virtual std::size_t PathLimit() const = 0;

 protected:
  // A handle of descriptor `fd`, which this host closes.
  FileHandle Handle(int fd) { return FileHandle(*this, fd); }

 private:
  friend class FileHandle;
  // Closes a descriptor that this host gave.
  virtual void Close(int fd) = 0;
};

// The host the program runs on: the functions of host/file.h,
// host/file_status.h and host/directory.h behind the interface.
Host& RealHost();

}  // namespace faprobe
