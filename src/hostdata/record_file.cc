// Record files on the host: plain files opened without any locking, so the
// running board may use them at the same time (deny-none).
#include "hostdata/record_file.h"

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

// Puts back the first `stored` bytes of record n as they were read. These
// bytes overwrite what the failed write just stored, so they need no new
// space; should even that fail, nothing more can be done.
void TakeBackPartialWrite(const RecordFile& file, int64_t n, int64_t offset, std::size_t stored) {
  if (file.lastRead != n) return;
  const std::size_t count = std::min(stored, file.lastStored);
  std::size_t done = 0;
  while (done < count) {
    int err = 0;
    const int64_t put = WriteAt(file.handle.get(), file.lastBytes.data() + done, count - done,
                                offset + static_cast<int64_t>(done), err);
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

// Reads the L bytes at `offset` into `record` up to the end of the file;
// answers how many lay within it, or -1 with the host's error in `err`.
static int64_t ReadRecordAt(const RecordFile& file, int64_t offset, std::span<uint8_t> record,
                            int& err) {
  std::size_t done = 0;
  while (done < record.size()) {
    const int64_t got = ReadAt(file.handle.get(), record.data() + done, record.size() - done,
                               offset + static_cast<int64_t>(done), err);
    if (got < 0) return -1;
    if (got == 0) break;  // the end of the file
    done += static_cast<std::size_t>(got);
  }
  return static_cast<int64_t>(done);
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

static void WriteRecordOf(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                          std::source_location where) {
  RequireOpen(file, where);
  RequireRecord(file, n, record.size(), where);
  if (file.writeRefused != 0) RaiseHostError(file.writeRefused, where);
  file.nextRead = 0;  // bytes held from before this write may be out of date
  file.writtenThrough = 0;

  // The record goes out in one write. Should the host store only part of it
  // (a signal, or the disk filling up), the rest is written at once after
  // it. When the rest cannot be stored, the part already stored is put back
  // as it was read, so the record is written whole or left as it stood, and
  // the run ends with "Disk full".
  const int64_t offset = RecordOffset(file, n);
  std::size_t done = 0;
  while (done < record.size()) {
    int err = 0;
    const int64_t put = WriteAt(file.handle.get(), record.data() + done, record.size() - done,
                                offset + static_cast<int64_t>(done), err);
    if (put <= 0) {
      if (done == 0 && put < 0) RaiseHostError(err, where);
      TakeBackPartialWrite(file, n, offset, done);
      RaiseError(kDiskFull, where);
    }
    done += static_cast<std::size_t>(put);
  }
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

// The length the file is shown to have, at least the end of record n, or
// -1 when it ends before that: read from the record after it when that is
// readable (a byte of it within the file shows that record n lies wholly
// within), else from the end of the file. The bytes read are kept for the
// next read of that record, which follows the write at once in a scan, so
// the proof costs no call of its own.
static int64_t ProvedLength(RecordFile& file, int64_t n, std::size_t size,
                            std::source_location where) {
  file.nextRead = 0;
  if (file.readRefused == 0 && n < std::numeric_limits<int64_t>::max() / file.recordLength) {
    file.nextBytes.resize(size);
    int err = 0;
    const int64_t got = ReadRecordAt(file, RecordOffset(file, n + 1), file.nextBytes, err);
    file.nextError = got < 0 ? err : 0;
    if (got > 0) {
      file.nextRead = n + 1;
      file.nextStored = static_cast<std::size_t>(got);
      return RecordOffset(file, n + 1) + static_cast<int64_t>(got);
    }
    // A failed read is the answer of the next record's read, as when that
    // read was made after the write. Either way, or with nothing after
    // record n, the length comes from the end of the file.
    if (got < 0) file.nextRead = n + 1;
  }
  const int64_t length = EndOf(file, where);
  return length >= RecordOffset(file, n) + static_cast<int64_t>(size) ? length : -1;
}

// The records written last that are kept: a file-system block's worth of
// them (blocks up to this size) and two more. Without a hole to show it, a
// cut lies less than a block and a record below the write that grew the
// file back, so the kept records reach it.
constexpr std::size_t kWrittenSpan = std::size_t{64} * 1024;

static std::size_t WrittenSlots(const RecordFile& file) {
  return kWrittenSpan / file.recordLength + 2;
}

// Keeps record n as written, in its slot.
static void KeepWritten(RecordFile& file, int64_t n, std::span<const uint8_t> record) {
  const std::size_t slots = WrittenSlots(file);
  if (file.writtenBytes.size() != slots * file.recordLength) {
    file.writtenBytes.assign(slots * file.recordLength, 0);
  }
  const std::size_t slot = static_cast<std::size_t>(n) % slots;
  std::copy(record.begin(), record.end(),
            file.writtenBytes.begin() + static_cast<std::ptrdiff_t>(slot * file.recordLength));
}

// Record m as written; only for one of the last WrittenSlots records kept.
static std::span<const uint8_t> WrittenRecord(const RecordFile& file, int64_t m) {
  const std::size_t slot = static_cast<std::size_t>(m) % WrittenSlots(file);
  return std::span<const uint8_t>(file.writtenBytes)
      .subspan(slot * file.recordLength, file.recordLength);
}

// Where the records written before record n stop reading back as they were
// written, with nothing but zeros from there to record n: the cut lies at
// or below that byte, and the zeros are what the cut and the write after it
// left. The records are read back from the one before record n down, as
// far as they are kept, until one reads back as written (the cut lies
// above it) or holds the cut (it reads back as written up to a byte, and
// as zeros from there). One changed otherwise ends the search where it
// stands. -1 when the record before n reads back as written, was changed
// otherwise, or was not written by this handle just before.
static int64_t WrittenRecordsEndAt(const RecordFile& file, int64_t n) {
  if (n < 2 || file.writtenThrough != n - 1 ||
      file.writtenBytes.size() != WrittenSlots(file) * file.recordLength) {
    return -1;
  }
  const int64_t lowest = std::max<int64_t>(1, n - static_cast<int64_t>(WrittenSlots(file)));
  std::vector<uint8_t> now(file.recordLength, 0);
  int64_t lost = -1;
  for (int64_t m = n - 1; m >= lowest; --m) {
    const int64_t start = RecordOffset(file, m);
    int err = 0;
    if (ReadRecordAt(file, start, now, err) != static_cast<int64_t>(now.size())) break;
    const std::span<const uint8_t> written = WrittenRecord(file, m);
    const auto differs = std::mismatch(now.begin(), now.end(), written.begin());
    if (differs.first == now.end()) break;
    if (!std::all_of(differs.first, now.end(), [](uint8_t byte) { return byte == 0; })) break;
    lost = start + static_cast<int64_t>(differs.first - now.begin());
    if (differs.first != now.begin()) break;
  }
  return lost;
}

// Where a cut that the write of record n grew back left the file, or -1
// when nothing shows one. The record written before it must have lost its
// bytes from some point on; records 1 to n - 1 were all written by this
// handle, so the bytes before record n were all data, and a hole lower
// still is the cut rounded up to the file system's block.
static int64_t GrownBackFrom(RecordFile& file, int64_t n) {
  const int64_t lost = WrittenRecordsEndAt(file, n);
  if (lost < 0) return -1;
  int err = 0;
  const int64_t hole = FirstHole(file.handle.get(), err);
  if (hole < 0 || hole >= lost) return lost;
  file.cutRoundedUp = hole > 0;  // a cut to nothing is no cut rounded up
  return hole;
}

// After the write of record n into a file proved `proved` bytes long:
// whether the file still holds all of the record as the other program left
// it. A file grown back from a cut is cut again there, and the answer is
// false; so it is when the cut came after the write and took part of it.
static bool SettleAfterWrite(RecordFile& file, int64_t n, std::size_t size, int64_t proved,
                             std::source_location where) {
  const int64_t end = RecordOffset(file, n) + static_cast<int64_t>(size);
  const int64_t now = EndOf(file, where);
  if (now >= proved && proved > end) return true;
  // Cut, or the record was the file's last (where the length cannot show a
  // cut that the write grew back). The record after it, held from before
  // the write, may be gone.
  if (now < proved) file.nextRead = 0;
  if (now != end) return now > end;
  const int64_t cut = GrownBackFrom(file, n);
  if (cut < 0) return true;
  file.nextRead = 0;
  if (EndOf(file, where) > cut) {
    if (const int err = CutFile(file.handle.get(), cut); err != 0) RaiseHostError(err, where);
  }
  return false;
}

static bool WriteRecordInPlaceOf(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                                 std::source_location where) {
  RequireOpen(file, where);
  RequireRecord(file, n, record.size(), where);
  const int64_t proved = ProvedLength(file, n, record.size(), where);
  if (proved < 0) return false;
  const int64_t next = file.nextRead;
  const int64_t writtenBefore = file.writtenThrough;
  WriteRecordOf(file, n, record, where);
  file.nextRead = next;
  file.writtenThrough = writtenBefore;
  const bool holds = SettleAfterWrite(file, n, record.size(), proved, where);
  file.writtenThrough = holds && writtenBefore == n - 1 ? n : 0;
  if (holds) KeepWritten(file, n, record);
  return holds;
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
  ConcerningPath(file.path, [&] { WriteRecordOf(file, n, record, where); });
}

bool writeRecordInPlace(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                        std::source_location where) {
  return ConcerningPath(file.path, [&] { return WriteRecordInPlaceOf(file, n, record, where); });
}

void close(RecordFile& file) {
  file.handle.reset();
  file.readRefused = 0;
  file.writeRefused = 0;
  file.lastRead = 0;
  file.lastStored = 0;
  file.nextRead = 0;
  file.nextStored = 0;
  file.nextError = 0;
  file.created = false;
  file.writtenThrough = 0;
  file.cutRoundedUp = false;
  file.dryWriteRefused = 0;
}

}  // namespace faprobe
