// RecordFile: a file of fixed-length records numbered from 1. Record n
// occupies the bytes (n - 1) x L to n x L - 1. Every failure raises its
// error number (error.h) and does not return.
//
// A RecordFile owns its host file: it is closed by `close`, by the next
// open of the same RecordFile, or when the RecordFile goes, so every way
// out of the run closes its files by leaving their scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_handle.h"

namespace faprobe {

class HostFileSystem;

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

struct RecordFile {
  std::string path;           // the DOS path it was opened with
  uint16_t recordLength = 0;  // L, greater than 0
  FileHandle handle;          // the open host file; not open before the first open
  std::string hostPath;       // the host file the path led to
  bool created = false;       // the open created the file, empty, as it was missing

  // Kept by the operations below between calls. A file opened with fewer
  // rights than read and write keeps the host error that refused the
  // missing right, so a read or a write it may not do reports that refusal.
  int readRefused = 0;   // host error that refused reading, 0 when allowed
  int writeRefused = 0;  // host error that refused writing, 0 when allowed
  // The record read last, as it stood in the file, so that a write-back the
  // host stores only part of can be taken back instead of leaving a record
  // that is half new and half old.
  int64_t lastRead = 0;        // its record number, 0 when none
  std::size_t lastStored = 0;  // how many of its bytes lay within the file
  std::vector<uint8_t> lastBytes;
  // The record after the one proved last for its write-back, read with
  // that proof; the next read of that record takes these bytes instead of
  // reading again.
  int64_t nextRead = 0;        // its record number, 0 when none is held
  std::size_t nextStored = 0;  // how many of its bytes lay within the file
  int nextError = 0;           // the host error that read met, 0 when none
  std::vector<uint8_t> nextBytes;
  // Work space of that read: the record proved and the one after it, kept
  // at twice the record's length so that no read fills it afresh.
  std::vector<uint8_t> pairBytes;
  // The write-backs since the open: the length that the last proof showed
  // the file to have (at least), and the write after it, whose effect on
  // the file's length is not yet looked at while `unchecked` is not 0.
  int64_t provedLength = 0;
  int64_t unchecked = 0;        // the record written after the last proof, 0 when none
  int64_t writeEnd = 0;         // the end of that write: one past its last byte
  bool wroteSinceOpen = false;  // the file has writes the disk may not hold yet
  // A cut that a look after a write-back saw; record 0 when none was seen.
  CutAfterWrite cutAfterWrite;
  // Opened by openForDryRun: the host error that the real run's write of a
  // record would meet, 0 when it would be allowed.
  int dryWriteRefused = 0;
};

// Opens `path` (a DOS path, found through `files`) for record access, read
// and write, shared with other programs. A missing file is created empty
// under its DOS name and opened again. Refused read-write access falls back
// to write-only, then read-only. A file that was open is closed first.
void open(HostFileSystem& files, RecordFile& file, std::string_view path, uint16_t recordLength,
          std::source_location where = std::source_location::current());
// Opens a configuration file the same way, except that no write to it can
// succeed: the handle has no right to write. A file that may not be read
// still opens (as its write-only fall-back would) and its first read is
// refused; a missing one is created empty as by `open`.
void openForReading(HostFileSystem& files, RecordFile& file, std::string_view path,
                    uint16_t recordLength,
                    std::source_location where = std::source_location::current());
// Opens an existing file as openForReading does, for a run that writes
// nothing: a missing file is not created, and the answer is false with the
// file not open.
bool openIfPresent(HostFileSystem& files, RecordFile& file, std::string_view path,
                   uint16_t recordLength,
                   std::source_location where = std::source_location::current());
// Opens an existing file as openIfPresent does, in place of the real run's
// open for a dry run, and meets the refusals that the real run would meet,
// without creating or changing anything: a missing file whose directory
// does not let the real run create it raises the error of that creation
// (and otherwise answers false, the file not open); with `writes`, the
// file keeps the host error that the real run's write to it would meet,
// for checkWriteInPlace.
bool openForDryRun(HostFileSystem& files, RecordFile& file, std::string_view path,
                   uint16_t recordLength, bool writes,
                   std::source_location where = std::source_location::current());
// The dry run's stand-in for writeRecordInPlace: writes nothing, and raises
// the error that the real run's write of a record would raise.
void checkWriteInPlace(const RecordFile& file,
                       std::source_location where = std::source_location::current());
// The file's current length in bytes, however long the file is.
int64_t lengthInBytes(const RecordFile& file,
                      std::source_location where = std::source_location::current());
// Reads record n into `record` (L bytes); bytes at or past the end of the
// file read as 0x00. A record number below 1 is error 63.
void readRecord(RecordFile& file, int64_t n, std::span<uint8_t> record,
                std::source_location where = std::source_location::current());
// Reads record n as readRecord does, and answers whether all L bytes of it
// lay within the file (false once another program has cut the file short).
bool readWholeRecord(RecordFile& file, int64_t n, std::span<uint8_t> record,
                     std::source_location where = std::source_location::current());
// Writes the L bytes of `record` as record n, in one write.
void writeRecord(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                 std::source_location where = std::source_location::current());
// The write-back of a record that was read, in two steps with nothing
// between them but the record rules:
//
// rereadForWriteBack reads record n again, with the record after it in the
// same read (held for the next read of it), and gives record n's bytes as
// the file holds them now. It answers false, and nothing may be written,
// when record n no longer lies wholly within the file, or when the length
// it sees is below the one proved before the previous write-back (that
// write met another program's cut: see cutAfterWrite). A cut is decided
// from the file's length alone, never from what the records hold.
//
// writeRecordSpan then writes bytes first to last of record n (as the
// rules changed the bytes just read), in one write. Should the host store
// only part of it, the rest follows at once; when the rest cannot be
// stored, the part stored is put back as it was read and the run ends
// with "Disk full". The bytes of the record outside the span are never
// written, so whatever another program writes there survives.
bool rereadForWriteBack(RecordFile& file, int64_t n, std::span<uint8_t> record,
                        std::source_location where = std::source_location::current());
void writeRecordSpan(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                     std::size_t first, std::size_t last,
                     std::source_location where = std::source_location::current());
// Ends the write-backs of a file: a look at its length when a write-back
// has not been followed by one yet, then a flush of its writes to the
// disk. Answers the cut that a look after a write-back saw (record 0 when
// none). A file is never cut, emptied or grown back to mend anything.
CutAfterWrite finishWrites(RecordFile& file,
                           std::source_location where = std::source_location::current());
// Closes the file; closing a file that is not open does nothing. Writes
// not yet flushed to the disk are flushed first (its error is not
// reported: finishWrites reports it on every ordinary way out).
void close(RecordFile& file);

}  // namespace faprobe
