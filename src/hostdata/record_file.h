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

#include "hostdata/file_handle.h"

namespace faprobe {

class HostFileSystem;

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
  // The record after the one written last in place, read just before that
  // write to show that the file still held the written record whole; the
  // next read of that record takes these bytes instead of reading again.
  int64_t nextRead = 0;        // its record number, 0 when none is held
  std::size_t nextStored = 0;  // how many of its bytes lay within the file
  int nextError = 0;           // the host error that read met, 0 when none
  std::vector<uint8_t> nextBytes;
  // Records 1 to writtenThrough were written back in place, in order, since
  // the open, so every byte before the next record is data this handle
  // wrote: a hole there, or a written byte that now reads as zero, is the
  // mark of another program's cut. The last of them, as written: enough
  // records to span a file-system block and a record more, record m in
  // slot m modulo their number, so a cut that no hole shows is found
  // where the records stop reading back.
  int64_t writtenThrough = 0;
  std::vector<uint8_t> writtenBytes;
  // Set when a write in place grew back a cut and the file was cut again at
  // the first hole below it: its length is then the other program's cut
  // rounded up to the file system's block.
  bool cutRoundedUp = false;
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
// Writes record n as writeRecord does, but only while all of it still lies
// within the file, so the file never grows: answers false, having written
// nothing, when the file now ends before the record's end. The record after
// it is read first (and kept for the next read of it): when any of its bytes
// lie within the file, so does all of record n, and no other call is needed
// to learn the file's length before the write.
//
// Another program's cut can still land between that proof and the write,
// and the write then grows the file again from the cut. The length after
// the write tells: when it is below the one proved, the file was cut. A
// write that grew it back is undone: the file is cut again where the other
// program left it: where the records written before this one stop reading
// back as written (looked for over a file-system block's worth of them),
// or, for a cut below those, at the first hole below the record (the cut
// rounded up to the file system's block); so no record written here lies
// past the cut. The answer is then false, and the file's length is the
// one the other program left.
bool writeRecordInPlace(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                        std::source_location where = std::source_location::current());
// Closes the file; closing a file that is not open does nothing.
void close(RecordFile& file);

}  // namespace faprobe
