#include "records/write_back_guard.h"

#include <algorithm>
#include <limits>

#include "base/error.h"
#include "host/host.h"

namespace faprobe {

namespace {

int64_t RecordOffset(const RecordIo& io, int64_t n) {
  return static_cast<int64_t>((n - 1) * io.recordLength);
}

// Reads up to `bytes.size()` bytes at `offset`, up to the end of the file:
// how many lay within it. A read that fails after some bytes gives those
// bytes, with the host's error in `err`; one that fails at once gives -1.
int64_t ReadUpTo(const RecordIo& io, int64_t offset, std::span<uint8_t> bytes, int& err) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const HostResult<std::size_t> got =
        io.host.ReadAt(io.file, bytes.subspan(done), offset + static_cast<int64_t>(done));
    if (!got.ok()) {
      err = got.error();
      return done == 0 ? -1 : static_cast<int64_t>(done);
    }
    if (got.value() == 0) break;  // the end of the file
    done += got.value();
  }
  return static_cast<int64_t>(done);
}

}  // namespace

void WriteBackGuard::Reset(uint16_t recordLength) {
  lastRead_ = 0;
  lastStored_ = 0;
  lastBytes_ = nullptr;
  readBytes_.assign(recordLength, 0);
  nextRead_ = 0;
  nextStored_ = 0;
  nextError_ = 0;
  provedLength_ = 0;
  unchecked_ = 0;
  writeEnd_ = 0;
  wroteSinceReset_ = false;
  cutAfterWrite_ = CutAfterWrite{};
}

bool WriteBackGuard::ReadWhole(const RecordIo& io, int64_t n, std::span<uint8_t> record,
                               std::source_location where) {
  lastRead_ = 0;
  std::size_t done = 0;
  if (nextRead_ == n && nextError_ != 0) {
    const int err = nextError_;
    nextRead_ = 0;
    RaiseHostError(err, where);
  }
  if (nextRead_ == n && pairBytes_.size() == 2 * record.size()) {
    // The bytes held from the proving read stay where that read put them,
    // as the record read last: the caller gets its own copy to change.
    done = nextStored_;
    const uint8_t* held = pairBytes_.data() + record.size();
    std::copy_n(held, done, record.begin());
    lastBytes_ = held;
  } else {
    nextRead_ = 0;
    int err = 0;
    const int64_t got = ReadUpTo(io, RecordOffset(io, n), record, err);
    if (err != 0) RaiseHostError(err, where);
    done = static_cast<std::size_t>(got);
    std::copy_n(record.begin(), done, readBytes_.begin());
    lastBytes_ = readBytes_.data();
  }
  nextRead_ = 0;
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(done), record.end(), uint8_t{0});
  lastRead_ = n;
  lastStored_ = done;
  return done == record.size();
}

// Puts back `stored` bytes of record n from byte `first` on, as they were
// read. These bytes overwrite what the failed write just stored, so they
// need no new space; should even that fail, nothing more can be done.
void WriteBackGuard::TakeBackPartialWrite(const RecordIo& io, int64_t n, std::size_t first,
                                          std::size_t stored) const {
  if (lastRead_ != n || first >= lastStored_) return;
  const std::size_t count = std::min(stored, lastStored_ - first);
  const int64_t offset = RecordOffset(io, n) + static_cast<int64_t>(first);
  const std::span<const uint8_t> old(lastBytes_ + first, count);
  std::size_t done = 0;
  while (done < count) {
    const HostResult<std::size_t> put =
        io.host.WriteAt(io.file, old.subspan(done), offset + static_cast<int64_t>(done));
    if (!put.ok() || put.value() == 0) return;
    done += put.value();
  }
}

void WriteBackGuard::WriteSpan(const RecordIo& io, int64_t n, std::span<const uint8_t> record,
                               std::size_t first, std::size_t last, std::source_location where) {
  if (nextRead_ == n) nextRead_ = 0;  // bytes held from before this write are old
  const int64_t offset = RecordOffset(io, n) + static_cast<int64_t>(first);
  const std::span<const uint8_t> span = record.subspan(first, last - first + 1);
  std::size_t done = 0;
  while (done < span.size()) {
    const HostResult<std::size_t> put =
        io.host.WriteAt(io.file, span.subspan(done), offset + static_cast<int64_t>(done));
    if (!put.ok() || put.value() == 0) {
      if (done == 0 && !put.ok()) RaiseHostError(put.error(), where);
      TakeBackPartialWrite(io, n, first, done);
      RaiseError(kDiskFull, where);
    }
    done += put.value();
  }
  wroteSinceReset_ = true;
  unchecked_ = n;
  writeEnd_ = offset + static_cast<int64_t>(span.size());
}

int64_t WriteBackGuard::EndOf(const RecordIo& io, std::source_location where) const {
  // Not a stat: that would also ask for the file's times, and a kernel that
  // keeps times to the nanosecond once they were asked for then changes
  // them with every write of a record and updates the access time with
  // every read after it: two inode updates per record, a quarter of the
  // scan's time.
  HostResult<int64_t> length = io.host.EndOfFile(io.file);
  return length.valueOrRaise(where);
}

// The look at the length that follows a write-back: `seen`, a length the
// file has at least (exactly, with `exact`), against the one proved before
// the write. A file now shorter was cut during the write or after it, and
// the cut is kept for the caller. The look is made once per write.
void WriteBackGuard::LookAfterWrite(const RecordIo& io, int64_t seen, bool exact,
                                    std::source_location where) {
  if (unchecked_ == 0) return;
  // A read that filled its buffer shows only that the file is at least that
  // long; when that is below the proof (a read of an earlier record), the
  // length itself tells.
  if (!exact && seen < provedLength_) seen = EndOf(io, where);
  if (seen < provedLength_ && cutAfterWrite_.record == 0) {
    cutAfterWrite_ = CutAfterWrite{unchecked_, provedLength_, seen, writeEnd_};
  }
  unchecked_ = 0;
}

bool WriteBackGuard::Reread(const RecordIo& io, int64_t n, std::span<uint8_t> record,
                            std::source_location where) {
  lastRead_ = 0;
  nextRead_ = 0;
  // Record n and the record after it, in one read: its length proves that
  // record n lies wholly within the file, and the record after it is held
  // for its own read, which follows in a scan, so the proof costs no call.
  const std::size_t size = record.size();
  if (pairBytes_.size() != 2 * size) pairBytes_.assign(2 * size, 0);
  int err = 0;
  const int64_t got = ReadUpTo(io, RecordOffset(io, n), pairBytes_, err);
  if (got < static_cast<int64_t>(size) && err != 0) RaiseHostError(err, where);
  // A read that met the end of the file after a byte of it shows where
  // the file ends; one that found nothing there does not (it may end well
  // before), and the length itself tells.
  const int64_t seen = got > 0 ? RecordOffset(io, n) + got : EndOf(io, where);
  LookAfterWrite(io, seen, got < static_cast<int64_t>(2 * size), where);
  if (cutAfterWrite_.record != 0 || got < static_cast<int64_t>(size)) return false;

  // The caller's copy is the one the rules change; the record as read
  // stays in the pair's buffer, with the record after it held there too.
  std::copy_n(pairBytes_.begin(), size, record.begin());
  lastBytes_ = pairBytes_.data();
  lastRead_ = n;
  lastStored_ = size;
  provedLength_ = seen;
  if (n < std::numeric_limits<int64_t>::max() / io.recordLength) {
    nextRead_ = n + 1;
    nextStored_ = static_cast<std::size_t>(got) - size;
    nextError_ = err;  // met past record n: the answer of the next record's read
  }
  return true;
}

CutAfterWrite WriteBackGuard::Finish(const RecordIo& io, std::source_location where) {
  LookAfterWrite(io, EndOf(io, where), true, where);
  if (wroteSinceReset_) {
    wroteSinceReset_ = false;
    io.host.FlushToDisk(io.file).raiseIfFailed(where);
  }
  return cutAfterWrite_;
}

}  // namespace faprobe
