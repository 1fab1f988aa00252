// The reads and writes of a record file's records, and the guard of its
// write-backs: a record is written back only when a read made just before
// proves that it still lies wholly within the file, and a look at the
// file's length after each write-back tells whether another program cut
// the file meanwhile. A cut is decided from the file's length alone, never
// from what the records hold; a file is never cut, emptied or grown back
// to mend anything. Every failure raises its error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <vector>

namespace faprobe {

class FileHandle;
class Host;

// What a look at the file's length after a write-back showed: the file
// had been cut, during the write or after it, below the length proved
// just before it.
struct CutAfterWrite {
  int64_t record = 0;    // the record written, 0 when no such cut was seen
  int64_t proved = 0;    // the length proved before that write
  int64_t now = 0;       // the length seen after it
  int64_t writeEnd = 0;  // one past the write's last byte
  // The file now ends at or past the write's end: the write may have
  // grown it again from the other program's cut. (Ending before it, the
  // file was cut after the write.)
  bool mayHaveGrown() const { return record != 0 && now >= writeEnd; }
};

// The open file whose records are read and written: L bytes a record,
// record n at (n - 1) x L.
struct RecordIo {
  Host& host;
  const FileHandle& file;
  uint16_t recordLength;
};

class WriteBackGuard {
 public:
  // Forgets everything held: for a file just opened, or closed.
  void Reset(uint16_t recordLength);

  // Reads record n into `record` (L bytes, n checked by the caller); bytes
  // at or past the end of the file read as 0x00. Answers whether all L
  // bytes lay within the file.
  bool ReadWhole(const RecordIo& io, int64_t n, std::span<uint8_t> record,
                 std::source_location where);
  // Reads record n again for its write-back, with the record after it in
  // the same read (held for the next read of it). False, and nothing may
  // be written, when record n no longer lies wholly within the file, or
  // when the length it sees is below the one proved before the previous
  // write-back (that write met another program's cut: see CutSeen).
  bool Reread(const RecordIo& io, int64_t n, std::span<uint8_t> record, std::source_location where);
  // Writes bytes first to last of `record` as those of record n, in one
  // write; should the host store only part of it, the rest follows at
  // once. When the rest cannot be stored, the part stored is put back as
  // it was read and the run ends with "Disk full".
  void WriteSpan(const RecordIo& io, int64_t n, std::span<const uint8_t> record, std::size_t first,
                 std::size_t last, std::source_location where);
  // A look at the length when a write-back has not been followed by one
  // yet, then a flush of the writes to the disk; answers the cut seen.
  CutAfterWrite Finish(const RecordIo& io, std::source_location where);

  // The file has writes that the disk may not hold yet.
  bool WroteSinceReset() const { return wroteSinceReset_; }
  // A cut that a look after a write-back saw; record 0 when none was.
  const CutAfterWrite& CutSeen() const { return cutAfterWrite_; }

 private:
  int64_t EndOf(const RecordIo& io, std::source_location where) const;
  void LookAfterWrite(const RecordIo& io, int64_t seen, bool exact, std::source_location where);
  void TakeBackPartialWrite(const RecordIo& io, int64_t n, std::size_t first,
                            std::size_t stored) const;

  // The record read last, as it stood in the file, so that a write-back the
  // host stores only part of can be taken back instead of leaving a record
  // that is half new and half old. Its bytes are where its read put them:
  // the first half of `pairBytes_` after a proving read, the second half
  // when it was the record held from one, else `readBytes_`. Nothing reads
  // into them again before the next read of a record.
  int64_t lastRead_ = 0;        // its record number, 0 when none
  std::size_t lastStored_ = 0;  // how many of its bytes lay within the file
  const uint8_t* lastBytes_ = nullptr;
  std::vector<uint8_t> readBytes_;  // a copy of a record read from the file alone
  // The record after the one proved last for its write-back, read with
  // that proof and held in the second half of `pairBytes_`; the next read
  // of that record takes these bytes instead of reading again.
  int64_t nextRead_ = 0;        // its record number, 0 when none is held
  std::size_t nextStored_ = 0;  // how many of its bytes lay within the file
  int nextError_ = 0;           // the host error that read met, 0 when none
  // Where that read puts the record proved and the one after it, kept at
  // twice the record's length so that no read fills it afresh.
  std::vector<uint8_t> pairBytes_;
  // The length that the last proof showed the file to have (at least), and
  // the write after it, whose effect on the file's length is not yet
  // looked at while `unchecked_` is not 0.
  int64_t provedLength_ = 0;
  int64_t unchecked_ = 0;  // the record written after the last proof, 0 when none
  int64_t writeEnd_ = 0;   // the end of that write: one past its last byte
  bool wroteSinceReset_ = false;
  CutAfterWrite cutAfterWrite_;
};

}  // namespace faprobe
