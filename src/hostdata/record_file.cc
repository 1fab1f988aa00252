// Record files on the host: plain files opened without any locking, so the
// running board may use them at the same time (deny-none).
#include "hostdata/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "dos/dos_path.h"
#include "host/host_error.h"

namespace faprobe {

namespace {

void RequireOpen(const RecordFile& file, std::source_location where) {
  if (!file.handle.isOpen()) RaiseHostError(EBADF, where);
}

void RequireRecord(const RecordFile& file, int64_t n, std::size_t size,
                   std::source_location where) {
  if (n < 1 || n > std::numeric_limits<off_t>::max() / file.recordLength) {
    RaiseError(kBadRecordNumber, where);
  }
  if (size != file.recordLength) RaiseError(kIllegalFunctionCall, where);
}

off_t RecordOffset(const RecordFile& file, int64_t n) {
  return static_cast<off_t>((n - 1) * file.recordLength);
}

// Access refused by permissions, by a read-only file system or by an
// immutable file: the open falls back to fewer rights.
bool IsRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS; }

int OpenOnce(const std::string& hostPath, int access) {
  for (;;) {
    // O_NONBLOCK keeps a FIFO of that name from hanging the open; it is
    // refused below, and has no effect on a regular file.
    const int handle = ::open(hostPath.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle >= 0 || errno != EINTR) return handle;
  }
}

// A missing file is created empty with normal rights and closed again.
// Answers whether this call made it.
bool CreateEmpty(const std::string& hostPath, std::source_location where) {
  int handle = -1;
  do {
    handle = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) {
    if (errno == EEXIST) return false;  // another program made it meanwhile
    RaiseHostError(errno, where);
  }
  FileHandle{handle}.reset();
  return true;
}

// Puts back the first `stored` bytes of record n as they were read. These
// bytes overwrite what the failed write just stored, so they need no new
// space; should even that fail, nothing more can be done.
void TakeBackPartialWrite(const RecordFile& file, int64_t n, off_t offset, std::size_t stored) {
  if (file.lastRead != n) return;
  const std::size_t count = std::min(stored, file.lastStored);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(file.handle.get(), file.lastBytes.data() + done, count - done,
                                 offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

// The handle of a file that may be written: read and write, else
// write-only, else read-only, the first that the host grants.
void OpenWritable(const std::string& hostPath, RecordFile& file) {
  file.handle.reset(OpenOnce(hostPath, O_RDWR));
  if (!file.handle.isOpen() && IsRefusal(errno)) {
    file.readRefused = errno;
    file.handle.reset(OpenOnce(hostPath, O_WRONLY));
    if (!file.handle.isOpen() && IsRefusal(errno)) {
      file.readRefused = 0;
      file.writeRefused = errno;
      file.handle.reset(OpenOnce(hostPath, O_RDONLY));
    }
  }
}

// The handle of a configuration file, which is only ever read: it never
// has the right to write. A file that may be written but not read gets a
// handle that can do neither, where the fall-back above would have opened
// it write-only: the open succeeds and its first read is refused, as there.
void OpenReadOnly(const std::string& hostPath, RecordFile& file) {
  file.writeRefused = EBADF;
  file.handle.reset(OpenOnce(hostPath, O_RDONLY));
  if (file.handle.isOpen() || !IsRefusal(errno)) return;
  const int readError = errno;
  if (faccessat(AT_FDCWD, hostPath.c_str(), W_OK, AT_EACCESS) == 0) {
    int handle = -1;
    do {
      handle = ::open(hostPath.c_str(), O_PATH | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle >= 0) {
      file.handle.reset(handle);
      file.readRefused = readError;
      return;
    }
  }
  errno = readError;
}

// What a dry run asks of a file that it opens in place of the real run.
enum class DryCheck {
  kNone,
  kCreate,          // a missing file must be one the real run could create
  kCreateAndWrite,  // that, and the host error a write to it would meet is kept
};

// The host error that refuses what `mode` asks of `hostPath` (access(2)
// modes, for the process's own user and groups), 0 when it is allowed.
int AccessRefusal(const std::string& hostPath, int mode) {
  return faccessat(AT_FDCWD, hostPath.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// A missing file is created in its directory: that needs the rights to
// write and search it, on a file system that may be written.
void RequireCreatable(const std::string& hostPath, std::source_location where) {
  const std::size_t slash = hostPath.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
  if (const int err = AccessRefusal(directory, W_OK | X_OK); err != 0) RaiseHostError(err, where);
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

  if (readOnly) {
    OpenReadOnly(host.path, file);
  } else {
    OpenWritable(host.path, file);
  }
  if (!file.handle.isOpen()) {
    const int err = errno;
    close(file);
    RaiseHostError(err, where);
  }

  // Only a regular file holds records; a directory, device or FIFO of that
  // name cannot be opened as one.
  struct stat status {};
  if (::fstat(file.handle.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file);
    RaiseError(kPathFileAccessError, where);
  }
  if (check == DryCheck::kCreateAndWrite) file.dryWriteRefused = AccessRefusal(host.path, W_OK);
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
  struct stat status {};
  if (::fstat(file.handle.get(), &status) != 0) RaiseHostError(errno, where);
  const auto length = static_cast<int64_t>(status.st_size);
  return std::max<int64_t>(length, 0);
}

// Reads the L bytes at `offset` into `record` up to the end of the file;
// answers how many lay within it, or -1 with errno set on a failure.
static ssize_t ReadAt(const RecordFile& file, off_t offset, std::span<uint8_t> record) {
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t got = ::pread(file.handle.get(), record.data() + done, record.size() - done,
                                offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;  // the end of the file
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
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
    const ssize_t got = ReadAt(file, RecordOffset(file, n), record);
    if (got < 0) RaiseHostError(errno, where);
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
  const off_t offset = RecordOffset(file, n);
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t put = ::pwrite(file.handle.get(), record.data() + done, record.size() - done,
                                 offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      const int err = errno;
      if (done == 0 && put < 0) RaiseHostError(err, where);
      TakeBackPartialWrite(file, n, offset, done);
      RaiseError(kDiskFull, where);
    }
    done += static_cast<std::size_t>(put);
  }
}

static off_t EndOfFile(const RecordFile& file, std::source_location where) {
  // Record files are read and written at explicit offsets only, so moving
  // the descriptor's own offset does no harm. A stat would also ask for the
  // file's times, and a kernel that keeps times to the nanosecond once they
  // were asked for then changes them with every write of a record and
  // updates the access time with every read after it: two inode updates
  // per record, a quarter of the scan's time.
  const off_t length = ::lseek(file.handle.get(), 0, SEEK_END);
  if (length < 0) RaiseHostError(errno, where);
  return length;
}

// The length the file is shown to have, at least the end of record n, or
// -1 when it ends before that: read from the record after it when that is
// readable (a byte of it within the file shows that record n lies wholly
// within), else from the end of the file. The bytes read are kept for the
// next read of that record, which follows the write at once in a scan, so
// the proof costs no call of its own.
static off_t ProvedLength(RecordFile& file, int64_t n, std::size_t size,
                          std::source_location where) {
  file.nextRead = 0;
  if (file.readRefused == 0 && n < std::numeric_limits<off_t>::max() / file.recordLength) {
    file.nextBytes.resize(size);
    const ssize_t got = ReadAt(file, RecordOffset(file, n + 1), file.nextBytes);
    file.nextError = got < 0 ? errno : 0;
    if (got > 0) {
      file.nextRead = n + 1;
      file.nextStored = static_cast<std::size_t>(got);
      return RecordOffset(file, n + 1) + static_cast<off_t>(got);
    }
    // A failed read is the answer of the next record's read, as when that
    // read was made after the write. Either way, or with nothing after
    // record n, the length comes from the end of the file.
    if (got < 0) file.nextRead = n + 1;
  }
  const off_t length = EndOfFile(file, where);
  return length >= RecordOffset(file, n) + static_cast<off_t>(size) ? length : -1;
}

// Where the record written before record n stops reading back as it was
// written, with nothing but zeros from there on: the cut lies at or below
// that byte, and the zeros are what the cut and the write after it left.
// -1 when the record reads back as written, was changed otherwise, or was
// not written by this handle just before.
static off_t WrittenRecordEndsAt(const RecordFile& file, int64_t n) {
  if (n < 2 || file.writtenThrough != n - 1 || file.writtenBytes.size() != file.recordLength) {
    return -1;
  }
  std::vector<uint8_t> now(file.recordLength, 0);
  const off_t start = RecordOffset(file, n - 1);
  if (ReadAt(file, start, now) < 0) return -1;
  const auto differs = std::mismatch(now.begin(), now.end(), file.writtenBytes.begin());
  if (differs.first == now.end()) return -1;
  if (!std::all_of(differs.first, now.end(), [](uint8_t byte) { return byte == 0; })) return -1;
  return start + static_cast<off_t>(differs.first - now.begin());
}

// Where a cut that the write of record n grew back left the file, or -1
// when nothing shows one. The record written before it must have lost its
// bytes from some point on; records 1 to n - 1 were all written by this
// handle, so the bytes before record n were all data, and a hole lower
// still is the cut rounded up to the file system's block.
static off_t GrownBackFrom(RecordFile& file, int64_t n) {
  const off_t lost = WrittenRecordEndsAt(file, n);
  if (lost < 0) return -1;
  const off_t hole = ::lseek(file.handle.get(), 0, SEEK_HOLE);
  if (hole < 0 || hole >= lost) return lost;
  file.cutRoundedUp = hole > 0;  // a cut to nothing is no cut rounded up
  return hole;
}

// After the write of record n into a file proved `proved` bytes long:
// whether the file still holds all of the record as the other program left
// it. A file grown back from a cut is cut again there, and the answer is
// false; so it is when the cut came after the write and took part of it.
static bool SettleAfterWrite(RecordFile& file, int64_t n, std::size_t size, off_t proved,
                             std::source_location where) {
  const off_t end = RecordOffset(file, n) + static_cast<off_t>(size);
  const off_t now = EndOfFile(file, where);
  if (now >= proved && proved > end) return true;
  // Cut, or the record was the file's last (where the length cannot show a
  // cut that the write grew back). The record after it, held from before
  // the write, may be gone.
  if (now < proved) file.nextRead = 0;
  if (now != end) return now > end;
  const off_t cut = GrownBackFrom(file, n);
  if (cut < 0) return true;
  file.nextRead = 0;
  if (EndOfFile(file, where) > cut) {
    int done = 0;
    do {
      done = ::ftruncate(file.handle.get(), cut);
    } while (done != 0 && errno == EINTR);
    if (done != 0) RaiseHostError(errno, where);
  }
  return false;
}

static bool WriteRecordInPlaceOf(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                                 std::source_location where) {
  RequireOpen(file, where);
  RequireRecord(file, n, record.size(), where);
  const off_t proved = ProvedLength(file, n, record.size(), where);
  if (proved < 0) return false;
  const int64_t next = file.nextRead;
  const int64_t writtenBefore = file.writtenThrough;
  WriteRecordOf(file, n, record, where);
  file.nextRead = next;
  file.writtenThrough = writtenBefore;
  const bool holds = SettleAfterWrite(file, n, record.size(), proved, where);
  file.writtenThrough = holds && writtenBefore == n - 1 ? n : 0;
  if (holds) file.writtenBytes.assign(record.begin(), record.end());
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
