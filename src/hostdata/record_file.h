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
// to learn the file's length.
bool writeRecordInPlace(RecordFile& file, int64_t n, std::span<const uint8_t> record,
                        std::source_location where = std::source_location::current());
// Closes the file; closing a file that is not open does nothing.
void close(RecordFile& file);

}  // namespace faprobe
