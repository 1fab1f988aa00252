// Record files on the host: plain files opened without any locking, so the
// running board may use them at the same time (deny-none).
#include "records/record_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "dos/dos_path.h"
#include "host/file.h"
#include "host/file_status.h"
#include "host/host_error.h"

namespace faprobe {

namespace {

void RequireOpen(const RecordFile& file, std::source_location where) {
  if (!file.handle.isOpen()) RaiseHostError(kHostNotOpen, where);
}

void RequireRecord(const RecordFile& file, int64_t n, std::size_t size,
                   std::source_location where) {
  if (n < 1 || n > std::numeric_limits<int64_t>::max() / file.recordLength) {
    RaiseError(kBadRecordNumber, where);
  }
  if (size != file.recordLength) RaiseError(kIllegalFunctionCall, where);
}

int64_t RecordOffset(const RecordFile& file, int64_t n) {
  return static_cast<int64_t>((n - 1) * file.recordLength);
}

// A missing file is created empty with normal rights and closed again.
// Answers whether this call made it.
bool CreateEmpty(const std::string& hostPath, std::source_location where) {
  int err = 0;
  const int handle = CreateNewFile(hostPath, err);
  if (handle < 0) {
    if (err == kHostEntryExists) return false;  // another program made it meanwhile
    RaiseHostError(err, where);
  }
  FileHandle{handle}.reset();
  return true;
}

// Puts back `stored` bytes of record n from byte `first` on, as they were
// read. These bytes overwrite what the failed write just stored, so they
// need no new space; should even that fail, nothing more can be done.
void TakeBackPartialWrite(const RecordFile& file, int64_t n, std::size_t first,
                          std::size_t stored) {
  if (file.lastRead != n || first >= file.lastStored) return;
  const std::size_t count = std::min(stored, file.lastStored - first);
  const int64_t offset = RecordOffset(file, n) + static_cast<int64_t>(first);
  std::size_t done = 0;
  while (done < count) {
    int err = 0;
    const int64_t put = WriteAt(file.handle.get(), file.lastBytes.data() + first + done,
                                count - done, offset + static_cast<int64_t>(done), err);
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

// The handle of a file that may be written: read and write, else
// write-only, else read-only, the first that the host grants. 0, or the
// host's error when none is.
int OpenWritable(const std::string& hostPath, RecordFile& file) {
  int err = 0;
  file.handle.reset(OpenFile(hostPath, FileAccess::kReadWrite, err));
  if (!file.handle.isOpen() && IsAccessRefusal(err)) {
    file.readRefused = err;
    file.handle.reset(OpenFile(hostPath, FileAccess::kWrite, err));
    if (!file.handle.isOpen() && IsAccessRefusal(err)) {
      file.readRefused = 0;
      file.writeRefused = err;
      file.handle.reset(OpenFile(hostPath, FileAccess::kRead, err));
    }
  }
  return file.handle.isOpen() ? 0 : err;
}

// The handle of a configuration file, which is only ever read: it never
// has the right to write. A file that may be written but not read gets a
// handle that can do neither, where the fall-back above would have opened
// it write-only: the open succeeds and its first read is refused, as there.
int OpenReadOnly(const std::string& hostPath, RecordFile& file) {
  file.writeRefused = kHostNotOpen;
  int readError = 0;
  file.handle.reset(OpenFile(hostPath, FileAccess::kRead, readError));
  if (file.handle.isOpen()) return 0;
  if (!IsAccessRefusal(readError)) return readError;
  if (WriteRefusal(hostPath) == 0) {
    int err = 0;
    const int handle = OpenForStatusOnly(hostPath, err);
    if (handle >= 0) {
      file.handle.reset(handle);
      file.readRefused = readError;
      return 0;
    }
  }
  return readError;
}

// What a dry run asks of a file that it opens in place of the real run.
enum class DryCheck {
  kNone,
  kCreate,          // a missing file must be one the real run could create
  kCreateAndWrite,  // that, and the host error a write to it would meet is kept
};

// A missing file is created in its directory: that needs the rights to
// write and search it, on a file system that may be written.
void RequireCreatable(const std::string& hostPath, std::source_location where) {
  const std::size_t slash = hostPath.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
  if (const int err = CreateRefusal(directory); err != 0) RaiseHostError(err, where);
}

// Opens the record file; false, with nothing created and nothing open,
// when the file is missing and `create` is false.
bool OpenRecordFile(HostFileSystem& files, RecordFile& file, std::string_view path,
                    uint16_t recordLength, bool readOnly, bool create, std::source_location where,
                    DryCheck check = DryCheck::kNone) {
  close(file);
  if (recordLength == 0) RaiseError(kIllegalFunctionCall, where);
  const HostFilePath host = ResolveRecordFilePath(files, path, where);
  bool created = false;
  if (!host.exists) {
    if (check != DryCheck::kNone) RequireCreatable(host.path, where);
    if (!create) return false;
    created = CreateEmpty(host.path, where);
  }

  const int err = readOnly ? OpenReadOnly(host.path, file) : OpenWritable(host.path, file);
  if (err != 0) {
    close(file);
    RaiseHostError(err, where);
  }

  // Only a regular file holds records; a directory, device or FIFO of that
  // name cannot be opened as one.
  FileStatus status;
  if (StatusOfOpenFile(file.handle.get(), status) != 0 || status.kind != FileKind::kRegular) {
    close(file);
    RaiseError(kPathFileAccessError, where);
  }
  if (check == DryCheck::kCreateAndWrite) file.dryWriteRefused = WriteRefusal(host.path);
  file.lastBytes.assign(recordLength, 0);
  file.path = std::string(path);
  file.hostPath = host.path;
  file.created = created;
  file.recordLength = recordLength;
  return true;
}

}  // namespace

void open(HostFileSystem& files, RecordFile& file, std::string_view path, uint16_t recordLength,
          std::source_location where) {
  ConcerningPath(path,
                 [&] { OpenRecordFile(files, file, path, recordLength, false, true, where); });
}

void openForReading(HostFileSystem& files, RecordFile& file, std::string_view path,
                    uint16_t recordLength, std::source_location where) {
  ConcerningPath(path, [&] { OpenRecordFile(files, file, path, recordLength, true, true, where); });
}

bool openIfPresent(HostFileSystem& files, RecordFile& file, std::string_view path,
                   uint16_t recordLength, std::source_location where) {
  return ConcerningPath(
      path, [&] { return OpenRecordFile(files, file, path, recordLength, true, false, where); });
}

bool openForDryRun(HostFileSystem& files, RecordFile& file, std::string_view path,
                   uint16_t recordLength, bool writes, std::source_location where) {
  const DryCheck check = writes ? DryCheck::kCreateAndWrite : DryCheck::kCreate;
  return ConcerningPath(path, [&] {
    return OpenRecordFile(files, file, path, recordLength, true, false, where, check);
  });
}

void checkWriteInPlace(const RecordFile& file, std::source_location where) {
  ConcerningPath(file.path, [&] {
    RequireOpen(file, where);
    if (file.dryWriteRefused != 0) RaiseHostError(file.dryWriteRefused, where);
  });
}

// The file operations themselves; the public ones below add the file's
// path to an error they raise.

static int64_t LengthInBytesOf(const RecordFile& file, std::source_location where) {
  RequireOpen(file, where);
  FileStatus status;
  if (const int err = StatusOfOpenFile(file.handle.get(), status); err != 0) {
    RaiseHostError(err, where);
  }
  const int64_t length = status.size;
  return std::max<int64_t>(length, 0);
}

// Reads up to `bytes.size()` bytes at `offset`, up to the end of the file:
// how many lay within it. A read that fails after some bytes gives those
// bytes, with the host's error in `err`; one that fails at once gives -1.
static int64_t ReadUpTo(const RecordFile& file, int64_t offset, std::span<uint8_t> bytes,
                        int& err) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int64_t got = ReadAt(file.handle.get(), bytes.data() + done, bytes.size() - done,
                               offset + static_cast<int64_t>(done), err);
    if (got < 0) return done == 0 ? -1 : static_cast<int64_t>(done);
    if (got == 0) break;  // the end of the file
    done += static_cast<std::size_t>(got);
  }
  return static_cast<int64_t>(done);
}

// Reads the L bytes at `offset` into `record` up to the end of the file;
// answers how many lay within it, or -1 with the host's error in `err`.
static int64_t ReadRecordAt(const RecordFile& file, int64_t offset, std::span<uint8_t> record,
                            int& err) {
  err = 0;
  const int64_t got = ReadUpTo(file, offset, record, err);
  return err != 0 ? -1 : got;
}

static bool ReadWholeRecordOf(RecordFile& file, int64_t n, std::span<uint8_t> record,
                              std::source_location where) {
  RequireOpen(file, where);
  RequireRecord(file, n, record.size(), where);
  if (file.readRefused != 0) RaiseHostError(file.readRefused, where);
  file.lastRead = 0;

  std::size_t done = 0;
  if (file.nextRead == n && file.nextError != 0) {
    const int err = file.nextError;
    file.nextRead = 0;
    RaiseHostError(err, where);
  }
  if (file.nextRead == n && file.nextBytes.size() == record.size()) {
    done = file.nextStored;
    std::copy_n(file.nextBytes.begin(), done, record.begin());
  } else {
    file.nextRead = 0;
    int err = 0;
    const int64_t got = ReadRecordAt(file, RecordOffset(file, n), record, err);
    if (got < 0) RaiseHostError(err, where);
    done = static_cast<std::size_t>(got);
  }
  file.nextRead = 0;
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(done), record.end(), uint8_t{0});
  std::copy(record.begin(), record.end(), file.lastBytes.begin());
  file.lastRead = n;
  file.lastStored = done;
  return done == record.size();
}

// Writes bytes first to last of `record` as those of record n, in one
// write. Should the host store only part of it (a signal, or the disk
// filling up), the rest is written at once after it. When the rest cannot
// be stored, the part already stored is put back as it was read, so the
// span is written whole or left as it stood, and the run ends with "Disk
// full".
static void WriteSpanOf(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                        std::size_t first, std::size_t last, std::source_location where) {
  RequireOpen(file, where);
  RequireRecord(file, n, record.size(), where);
  if (first > last || last >= record.size()) RaiseError(kIllegalFunctionCall, where);
  if (file.writeRefused != 0) RaiseHostError(file.writeRefused, where);
  if (file.nextRead == n) file.nextRead = 0;  // bytes held from before this write are old

  const int64_t offset = RecordOffset(file, n) + static_cast<int64_t>(first);
  const std::size_t count = last - first + 1;
  std::size_t done = 0;
  while (done < count) {
    int err = 0;
    const int64_t put = WriteAt(file.handle.get(), record.data() + first + done, count - done,
                                offset + static_cast<int64_t>(done), err);
    if (put <= 0) {
      if (done == 0 && put < 0) RaiseHostError(err, where);
      TakeBackPartialWrite(file, n, first, done);
      RaiseError(kDiskFull, where);
    }
    done += static_cast<std::size_t>(put);
  }
  file.wroteSinceOpen = true;
  file.unchecked = n;
  file.writeEnd = offset + static_cast<int64_t>(count);
}

static int64_t EndOf(const RecordFile& file, std::source_location where) {
  // Not a stat: that would also ask for the file's times, and a kernel that
  // keeps times to the nanosecond once they were asked for then changes
  // them with every write of a record and updates the access time with
  // every read after it: two inode updates per record, a quarter of the
  // scan's time.
  int err = 0;
  const int64_t length = EndOfFile(file.handle.get(), err);
  if (length < 0) RaiseHostError(err, where);
  return length;
}

// The look at the length that follows a write-back: `seen`, a length the
// file has at least (exactly, with `exact`), against the one proved before
// the write. A file now shorter was cut during the write or after it, and
// the cut is kept for the caller. The look is made once per write.
static void LookAfterWrite(RecordFile& file, int64_t seen, bool exact, std::source_location where) {
  if (file.unchecked == 0) return;
  // A read that filled its buffer shows only that the file is at least that
  // long; when that is below the proof (a read of an earlier record), the
  // length itself tells.
  if (!exact && seen < file.provedLength) seen = EndOf(file, where);
  if (seen < file.provedLength && file.cutAfterWrite.record == 0) {
    file.cutAfterWrite = CutAfterWrite{file.unchecked, file.provedLength, seen, file.writeEnd};
  }
  file.unchecked = 0;
}

static bool RereadOf(RecordFile& file, int64_t n, std::span<uint8_t> record,
                     std::source_location where) {
  RequireOpen(file, where);
  RequireRecord(file, n, record.size(), where);
  if (file.readRefused != 0) RaiseHostError(file.readRefused, where);
  file.lastRead = 0;
  file.nextRead = 0;

  // Record n and the record after it, in one read: its length proves that
  // record n lies wholly within the file, and the record after it is held
  // for its own read, which follows in a scan, so the proof costs no call.
  const std::size_t size = record.size();
  if (file.pairBytes.size() != 2 * size) file.pairBytes.assign(2 * size, 0);
  int err = 0;
  const int64_t got = ReadUpTo(file, RecordOffset(file, n), file.pairBytes, err);
  if (got < static_cast<int64_t>(size) && err != 0) RaiseHostError(err, where);
  // A read that met the end of the file after a byte of it shows where
  // the file ends; one that found nothing there does not (it may end well
  // before), and the length itself tells.
  const int64_t seen = got > 0 ? RecordOffset(file, n) + got : EndOf(file, where);
  LookAfterWrite(file, seen, got < static_cast<int64_t>(2 * size), where);
  if (file.cutAfterWrite.record != 0 || got < static_cast<int64_t>(size)) return false;

  std::copy_n(file.pairBytes.begin(), size, record.begin());
  std::copy_n(file.pairBytes.begin(), size, file.lastBytes.begin());
  file.lastRead = n;
  file.lastStored = size;
  file.provedLength = seen;
  if (n < std::numeric_limits<int64_t>::max() / file.recordLength) {
    file.nextBytes.assign(file.pairBytes.begin() + static_cast<std::ptrdiff_t>(size),
                          file.pairBytes.end());
    file.nextRead = n + 1;
    file.nextStored = static_cast<std::size_t>(got) - size;
    file.nextError = err;  // met past record n: the answer of the next record's read
  }
  return true;
}

static CutAfterWrite FinishWritesOf(RecordFile& file, std::source_location where) {
  if (!file.handle.isOpen()) return file.cutAfterWrite;
  LookAfterWrite(file, EndOf(file, where), true, where);
  if (file.wroteSinceOpen) {
    file.wroteSinceOpen = false;
    if (const int err = FlushToDisk(file.handle.get()); err != 0) RaiseHostError(err, where);
  }
  return file.cutAfterWrite;
}

int64_t lengthInBytes(const RecordFile& file, std::source_location where) {
  return ConcerningPath(file.path, [&] { return LengthInBytesOf(file, where); });
}

bool readWholeRecord(RecordFile& file, int64_t n, std::span<uint8_t> record,
                     std::source_location where) {
  return ConcerningPath(file.path, [&] { return ReadWholeRecordOf(file, n, record, where); });
}

void readRecord(RecordFile& file, int64_t n, std::span<uint8_t> record,
                std::source_location where) {
  (void)readWholeRecord(file, n, record, where);
}

void writeRecord(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                 std::source_location where) {
  ConcerningPath(file.path, [&] {
    if (record.empty()) RaiseError(kIllegalFunctionCall, where);
    WriteSpanOf(file, n, record, 0, record.size() - 1, where);
  });
}

bool rereadForWriteBack(RecordFile& file, int64_t n, std::span<uint8_t> record,
                        std::source_location where) {
  return ConcerningPath(file.path, [&] { return RereadOf(file, n, record, where); });
}

void writeRecordSpan(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                     std::size_t first, std::size_t last, std::source_location where) {
  ConcerningPath(file.path, [&] { WriteSpanOf(file, n, record, first, last, where); });
}

CutAfterWrite finishWrites(RecordFile& file, std::source_location where) {
  return ConcerningPath(file.path, [&] { return FinishWritesOf(file, where); });
}

void close(RecordFile& file) {
  if (file.handle.isOpen() && file.wroteSinceOpen) (void)FlushToDisk(file.handle.get());
  file.handle.reset();
  file.readRefused = 0;
  file.writeRefused = 0;
  file.lastRead = 0;
  file.lastStored = 0;
  file.nextRead = 0;
  file.nextStored = 0;
  file.nextError = 0;
  file.created = false;
  file.provedLength = 0;
  file.unchecked = 0;
  file.writeEnd = 0;
  file.wroteSinceOpen = false;
  file.cutAfterWrite = CutAfterWrite{};
  file.dryWriteRefused = 0;
}

}  // namespace faprobe
