// Record files on the host: plain files opened without any locking, so the
// running board may use them at the same time (deny-none).
#include "records/record_file.h"

#include <algorithm>
#include <limits>
#include <string>

#include "base/error.h"
#include "dos/dos_path.h"
#include "dos/host_file_system.h"
#include "host/host.h"
#include "host/host_error.h"

namespace faprobe {

// What a dry run asks of a file that it opens in place of the real run.
enum class RecordFile::DryCheck : uint8_t {
  kNone,
  kCreate,          // a missing file must be one the real run could create
  kCreateAndWrite,  // that, and the host error a write to it would meet is kept
};

namespace {

// A missing file is created empty with normal rights and closed again.
// Answers whether this call made it.
bool CreateEmpty(Host& host, const std::string& hostFile, std::source_location where) {
  const HostResult<FileHandle> made = host.CreateNewFile(hostFile);
  if (!made.ok()) {
    if (made.error() == kHostEntryExists) return false;  // another program made it meanwhile
    RaiseHostError(made.error(), where);
  }
  return true;  // closed as `made` goes
}

// A missing file is created in its directory: that needs the rights to
// write and search it, on a file system that may be written.
void RequireCreatable(Host& host, const std::string& hostFile, std::source_location where) {
  const std::size_t slash = hostFile.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : hostFile.substr(0, slash));
  host.CreateRefusal(directory).raiseIfFailed(where);
}

}  // namespace

void RecordFile::RequireOpen(std::source_location where) const {
  if (!handle.isOpen()) RaiseHostError(kHostNotOpen, where);
}

void RecordFile::RequireRecord(int64_t n, std::size_t size, std::source_location where) const {
  if (n < 1 || n > std::numeric_limits<int64_t>::max() / recordLength) {
    RaiseError(kBadRecordNumber, where);
  }
  if (size != recordLength) RaiseError(kIllegalFunctionCall, where);
}

// The handle of a file that may be written: read and write, else
// write-only, else read-only, the first that the host grants. 0, or the
// host's error when none is.
int RecordFile::OpenWritable(const std::string& hostFile) {
  HostResult<FileHandle> opened = host_->OpenFile(hostFile, FileAccess::kReadWrite);
  if (!opened.ok() && IsAccessRefusal(opened.error())) {
    readRefused_ = opened.error();
    opened = host_->OpenFile(hostFile, FileAccess::kWrite);
    if (!opened.ok() && IsAccessRefusal(opened.error())) {
      readRefused_ = 0;
      writeRefused_ = opened.error();
      opened = host_->OpenFile(hostFile, FileAccess::kRead);
    }
  }
  handle = std::move(opened.value());
  return opened.error();
}

// The handle of a configuration file, which is only ever read: it never
// has the right to write. A file that may be written but not read gets a
// handle that can do neither, where the fall-back above would have opened
// it write-only: the open succeeds and its first read is refused, as there.
int RecordFile::OpenReadOnly(const std::string& hostFile) {
  writeRefused_ = kHostNotOpen;
  HostResult<FileHandle> opened = host_->OpenFile(hostFile, FileAccess::kRead);
  if (opened.ok()) {
    handle = std::move(opened.value());
    return 0;
  }
  const int readError = opened.error();
  if (!IsAccessRefusal(readError)) return readError;
  if (host_->WriteRefusal(hostFile).ok()) {
    HostResult<FileHandle> statusOnly = host_->OpenForStatusOnly(hostFile);
    if (statusOnly.ok()) {
      handle = std::move(statusOnly.value());
      readRefused_ = readError;
      return 0;
    }
  }
  return readError;
}

// Opens the record file; false, with nothing created and nothing open,
// when the file is missing and `create` is false.
bool RecordFile::OpenRecordFile(HostFileSystem& files, std::string_view dosPath, uint16_t length,
                                bool readOnly, bool create, std::source_location where,
                                DryCheck check) {
  Close();
  if (length == 0) RaiseError(kIllegalFunctionCall, where);
  host_ = &files.host;
  const HostFilePath host = ResolveRecordFilePath(files, dosPath, where);
  bool made = false;
  if (!host.exists) {
    if (check != DryCheck::kNone) RequireCreatable(*host_, host.path, where);
    if (!create) return false;
    made = CreateEmpty(*host_, host.path, where);
  }

  const int err = readOnly ? OpenReadOnly(host.path) : OpenWritable(host.path);
  if (err != 0) {
    Close();
    RaiseHostError(err, where);
  }

  // Only a regular file holds records; a directory, device or FIFO of that
  // name cannot be opened as one.
  const HostResult<FileStatus> status = host_->StatusOfOpenFile(handle);
  if (!status.ok() || status.value().kind != FileKind::kRegular) {
    Close();
    RaiseError(kPathFileAccessError, where);
  }
  if (check == DryCheck::kCreateAndWrite) dryWriteRefused_ = host_->WriteRefusal(host.path).error();
  guard_.Reset(length);
  path = std::string(dosPath);
  hostPath = host.path;
  created = made;
  recordLength = length;
  return true;
}

void RecordFile::Open(HostFileSystem& files, std::string_view dosPath, uint16_t length,
                      std::source_location where) {
  ConcerningPath(dosPath, [&] {
    OpenRecordFile(files, dosPath, length, false, true, where, DryCheck::kNone);
  });
}

void RecordFile::OpenForReading(HostFileSystem& files, std::string_view dosPath, uint16_t length,
                                std::source_location where) {
  ConcerningPath(
      dosPath, [&] { OpenRecordFile(files, dosPath, length, true, true, where, DryCheck::kNone); });
}

bool RecordFile::OpenIfPresent(HostFileSystem& files, std::string_view dosPath, uint16_t length,
                               std::source_location where) {
  return ConcerningPath(dosPath, [&] {
    return OpenRecordFile(files, dosPath, length, true, false, where, DryCheck::kNone);
  });
}

bool RecordFile::OpenForDryRun(HostFileSystem& files, std::string_view dosPath, uint16_t length,
                               bool writes, std::source_location where) {
  const DryCheck check = writes ? DryCheck::kCreateAndWrite : DryCheck::kCreate;
  return ConcerningPath(
      dosPath, [&] { return OpenRecordFile(files, dosPath, length, true, false, where, check); });
}

void RecordFile::CheckWriteInPlace(std::source_location where) const {
  ConcerningPath(path, [&] {
    RequireOpen(where);
    if (dryWriteRefused_ != 0) RaiseHostError(dryWriteRefused_, where);
  });
}

int64_t RecordFile::LengthInBytes(std::source_location where) const {
  return ConcerningPath(path, [&] {
    RequireOpen(where);
    HostResult<FileStatus> status = host_->StatusOfOpenFile(handle);
    return std::max<int64_t>(status.valueOrRaise(where).size, 0);
  });
}

bool RecordFile::ReadWholeRecord(int64_t n, std::span<uint8_t> record, std::source_location where) {
  return ConcerningPath(path, [&] {
    RequireOpen(where);
    RequireRecord(n, record.size(), where);
    if (readRefused_ != 0) RaiseHostError(readRefused_, where);
    return guard_.ReadWhole(Io(), n, record, where);
  });
}

void RecordFile::ReadRecord(int64_t n, std::span<uint8_t> record, std::source_location where) {
  (void)ReadWholeRecord(n, record, where);
}

void RecordFile::WriteRecord(int64_t n, std::span<const uint8_t> record,
                             std::source_location where) {
  if (record.empty()) {
    ConcerningPath(path, [&] { RaiseError(kIllegalFunctionCall, where); });
  }
  WriteRecordSpan(n, record, 0, record.size() - 1, where);
}

bool RecordFile::RereadForWriteBack(int64_t n, std::span<uint8_t> record,
                                    std::source_location where) {
  return ConcerningPath(path, [&] {
    RequireOpen(where);
    RequireRecord(n, record.size(), where);
    if (readRefused_ != 0) RaiseHostError(readRefused_, where);
    return guard_.Reread(Io(), n, record, where);
  });
}

void RecordFile::WriteRecordSpan(int64_t n, std::span<const uint8_t> record, std::size_t first,
                                 std::size_t last, std::source_location where) {
  ConcerningPath(path, [&] {
    RequireOpen(where);
    RequireRecord(n, record.size(), where);
    if (first > last || last >= record.size()) RaiseError(kIllegalFunctionCall, where);
    if (writeRefused_ != 0) RaiseHostError(writeRefused_, where);
    guard_.WriteSpan(Io(), n, record, first, last, where);
  });
}

CutAfterWrite RecordFile::FinishWrites(std::source_location where) {
  return ConcerningPath(path, [&] {
    if (!handle.isOpen()) return guard_.CutSeen();
    return guard_.Finish(Io(), where);
  });
}

void RecordFile::Close() {
  if (handle.isOpen() && guard_.WroteSinceReset()) (void)host_->FlushToDisk(handle);
  handle.reset();
  readRefused_ = 0;
  writeRefused_ = 0;
  created = false;
  dryWriteRefused_ = 0;
  guard_.Reset(recordLength);
}

}  // namespace faprobe
