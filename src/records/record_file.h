// RecordFile: a file of fixed-length records numbered from 1. Record n
// occupies the bytes (n - 1) x L to n x L - 1. Every failure raises its
// error number (error.h) and does not return.
//
// A RecordFile owns its host file: it is closed by Close, by the next open
// of the same RecordFile, or when the RecordFile goes, so every way out of
// the run closes its files by leaving their scope. The reads and writes of
// its records and the guard of its write-backs are records/write_back_guard.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "host/file_handle.h"
#include "records/write_back_guard.h"

namespace faprobe {

class Host;
class HostFileSystem;

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&&) = default;
  RecordFile& operator=(RecordFile&&) = default;
  ~RecordFile() = default;

  // What the last open found; set by the opens alone.
  std::string path;           // the DOS path it was opened with
  uint16_t recordLength = 0;  // L, greater than 0
  FileHandle handle;          // the open host file; not open before the first open
  std::string hostPath;       // the host file the path led to
  bool created = false;       // the open created the file, empty, as it was missing

  // Opens `path` (a DOS path, found through `files`) for record access,
  // read and write, shared with other programs. A missing file is created
  // empty under its DOS name and opened again. Refused read-write access
  // falls back to write-only, then read-only. A file that was open is
  // closed first.
  void Open(HostFileSystem& files, std::string_view dosPath, uint16_t length,
            std::source_location where = std::source_location::current());
  // Opens a configuration file the same way, except that no write to it can
  // succeed: the handle has no right to write. A file that may not be read
  // still opens (as its write-only fall-back would) and its first read is
  // refused; a missing one is created empty as by Open.
  void OpenForReading(HostFileSystem& files, std::string_view dosPath, uint16_t length,
                      std::source_location where = std::source_location::current());
  // Opens an existing file as OpenForReading does, for a run that writes
  // nothing: a missing file is not created, and the answer is false with
  // the file not open.
  bool OpenIfPresent(HostFileSystem& files, std::string_view dosPath, uint16_t length,
                     std::source_location where = std::source_location::current());
  // Opens an existing file as OpenIfPresent does, in place of the real
  // run's open for a dry run, and meets the refusals that the real run
  // would meet, without creating or changing anything: a missing file
  // whose directory does not let the real run create it raises the error
  // of that creation (and otherwise answers false, the file not open);
  // with `writes`, the file keeps the host error that the real run's write
  // to it would meet, for CheckWriteInPlace.
  bool OpenForDryRun(HostFileSystem& files, std::string_view dosPath, uint16_t length, bool writes,
                     std::source_location where = std::source_location::current());
  // The dry run's stand-in for a write-back: writes nothing, and raises
  // the error that the real run's write of a record would raise.
  void CheckWriteInPlace(std::source_location where = std::source_location::current()) const;
  // The file's current length in bytes, however long the file is.
  int64_t LengthInBytes(std::source_location where = std::source_location::current()) const;
  // Reads record n into `record` (L bytes); bytes at or past the end of
  // the file read as 0x00. A record number below 1 is error 63.
  void ReadRecord(int64_t n, std::span<uint8_t> record,
                  std::source_location where = std::source_location::current());
  // Reads record n as ReadRecord does, and answers whether all L bytes of
  // it lay within the file (false once another program has cut the file
  // short).
  bool ReadWholeRecord(int64_t n, std::span<uint8_t> record,
                       std::source_location where = std::source_location::current());
  // Writes the L bytes of `record` as record n, in one write.
  void WriteRecord(int64_t n, std::span<const uint8_t> record,
                   std::source_location where = std::source_location::current());
  // The write-back of a record that was read, in two steps with nothing
  // between them but the record rules:
  //
  // RereadForWriteBack reads record n again, with the record after it in
  // the same read (held for the next read of it), and gives record n's
  // bytes as the file holds them now. It answers false, and nothing may be
  // written, when record n no longer lies wholly within the file, or when
  // the length it sees is below the one proved before the previous
  // write-back (that write met another program's cut: see FinishWrites).
  //
  // WriteRecordSpan then writes bytes first to last of record n (as the
  // rules changed the bytes just read), in one write. Should the host
  // store only part of it, the rest follows at once; when the rest cannot
  // be stored, the part stored is put back as it was read and the run ends
  // with "Disk full". The bytes of the record outside the span are never
  // written, so whatever another program writes there survives.
  bool RereadForWriteBack(int64_t n, std::span<uint8_t> record,
                          std::source_location where = std::source_location::current());
  void WriteRecordSpan(int64_t n, std::span<const uint8_t> record, std::size_t first,
                       std::size_t last,
                       std::source_location where = std::source_location::current());
  // Ends the write-backs of a file: a look at its length when a write-back
  // has not been followed by one yet, then a flush of its writes to the
  // disk. Answers the cut that a look after a write-back saw (record 0
  // when none). A file is never cut, emptied or grown back to mend
  // anything.
  CutAfterWrite FinishWrites(std::source_location where = std::source_location::current());
  // Closes the file; closing a file that is not open does nothing. Writes
  // not yet flushed to the disk are flushed first (its error is not
  // reported: FinishWrites reports it on every ordinary way out).
  void Close();

 private:
  // What the open below asks of the file.
  enum class DryCheck : uint8_t;
  bool OpenRecordFile(HostFileSystem& files, std::string_view dosPath, uint16_t length,
                      bool readOnly, bool create, std::source_location where, DryCheck check);
  int OpenWritable(const std::string& hostFile);
  int OpenReadOnly(const std::string& hostFile);
  void RequireOpen(std::source_location where) const;
  void RequireRecord(int64_t n, std::size_t size, std::source_location where) const;
  RecordIo Io() { return RecordIo{*host_, handle, recordLength}; }

  Host* host_ = nullptr;  // the host of the open file
  // A file opened with fewer rights than read and write keeps the host
  // error that refused the missing right, so a read or a write it may not
  // do reports that refusal.
  int readRefused_ = 0;   // host error that refused reading, 0 when allowed
  int writeRefused_ = 0;  // host error that refused writing, 0 when allowed
  // Opened by OpenForDryRun: the host error that the real run's write of a
  // record would meet, 0 when it would be allowed.
  int dryWriteRefused_ = 0;
  WriteBackGuard guard_;
};

}  // namespace faprobe
