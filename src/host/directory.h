// Host directories: their names one at a time, and descriptors of open
// directories through which their entries are stat'ed
// (StatusInDirectory of host/file_status.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/file.h"
#include "host/file_status.h"

namespace faprobe {

class DirectoryReader {
 public:
  DirectoryReader();
  ~DirectoryReader();
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // Starts a reading of directory `path`, or of the directory open as
  // descriptor `fd` (which stays the caller's). 0, or the host's error.
  int Open(const std::string& path);
  int OpenDescriptor(int fd);

  // The next name, without "." and ".."; `name` holds until the next call.
  // `kind` is what the listing tells of the entry without a stat, none
  // when it tells nothing sure (a link, or a file system that gives no
  // kinds). False at the end, with `err` 0, or when the reading failed,
  // with the host's error in `err`.
  bool Next(std::string_view& name, std::optional<FileKind>& kind, int& err);

  // A descriptor of the directory being read, of its own (closed with
  // CloseDescriptor), or -1 when none can be had.
  int DuplicateDescriptor() const;

  void Close();

  struct State;  // only the host's back end knows it

 private:
  std::unique_ptr<State> state_;
};

// Opens directory `path` as a descriptor for StatusInDirectory and
// DirectoryReader::OpenDescriptor; -1 with the host's error in `err` when
// it cannot be (or is no directory).
int OpenDirectoryDescriptor(const std::string& path, int& err);

}  // namespace faprobe
