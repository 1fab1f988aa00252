// FindFile: is there a directory entry that matches this DOS path, and if so
// its attribute, packed DOS time and date, size and name.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "base/file_identity.h"
#include "dos/miss_reason.h"

namespace faprobe {

class DirectoryIndexes;
class DosPathResolver;
class Host;
class HostFileSystem;

// The 21-byte result of a lookup, field by field:
//   offset 0  attribute   1 byte
//   offset 1  packedTime  16 bits
//   offset 3  packedDate  16 bits
//   offset 5  size        32 bits
//   offset 9  name        12 bytes, blank padded, no NUL
struct FindResult {
  uint8_t attribute = 0x20;
  uint16_t packedTime = 0x2020;
  uint16_t packedDate = 0x2020;
  int32_t size = 0x20202020;
  std::array<char, 12> name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

// The host file that a lookup found: what the run's own bookkeeping needs
// of it beyond the FindResult.
struct FoundHostFile {
  std::string directory;  // the host directory searched
  std::string name;       // the entry found in it
  FileIdentity identity;  // the file's, links followed (see TellIdentities)
  int64_t size = 0;       // all of it
  std::time_t modified = 0;
};

// The size of the find-data block: 21 bytes of search state, then the
// attribute, packed time, packed date, size and NUL-ended name.
inline constexpr std::size_t kFindDataSize = 43;

// The lookups of FindFile and the find-data block they fill.
class FileLookup {
 public:
  FileLookup(Host& host, DosPathResolver& paths, DirectoryIndexes& directories);
  ~FileLookup();
  FileLookup(const FileLookup&) = delete;
  FileLookup& operator=(const FileLookup&) = delete;

  // FindFile's lookup (see there).
  int16_t Find(std::string_view path, uint16_t attributeMask, FindResult& result,
               std::source_location where);

  // The host file of the last Find that gave 0; of no meaning after one
  // that found nothing.
  const FoundHostFile& LastFound() const;
  // Why the last Find found nothing, told by the calls that gave its
  // answer (no call of its own); kNone after one that gave 0.
  MissReason LastMiss() const;

  // Whether a match packs the entry's time and date into the find-data
  // block (it does from the start). Packing turns the time into local
  // time, the dearest step of a lookup that finds its file; a scan that
  // shows no stamp asks for none, and a match then packs 0 for both.
  void PackStamps(bool wanted);
  // Whether a match tells the file's identity in LastFound (it does from
  // the start). Where the host tells an identity only through a handle
  // opened for it, a match that need not tell one costs a single call
  // (BriefStatusOfPath); its identity is then empty.
  void TellIdentities(bool wanted);

  struct Work;  // the path being looked up; only find_file.cc knows it

 private:
  // The find-data block, which lives as long as the lookups and starts as
  // zeros. Every lookup writes its search state (bytes 0 to 20); only a
  // match writes the entry's attribute, time, date, size and name (bytes 21
  // to 42). So after a lookup that finds nothing the block still holds the
  // last match's data, and the result gives it again: a miss keeps the
  // last match's data.
  std::array<uint8_t, kFindDataSize> findData_{};
  std::unique_ptr<Work> work_;
};

// Looks up `path` (read up to its first NUL) with the attribute mask.
// Gives 0 when an entry matched, otherwise 2 (file not found), 3 (path not
// found) or 18 (no more files). `result` is filled from the find-data
// block: after a miss it holds the last match's data (zeros before any
// match). An empty path makes no search and leaves `result` as it was. A
// lookup that finds nothing never raises an error; an I/O error of the
// host during the lookup raises error 57 (a drive that is not ready, 71),
// reported at `where`.
int16_t FindFile(HostFileSystem& files, std::string_view path, const uint16_t& attributeMask,
                 FindResult& result, std::source_location where = std::source_location::current());

}  // namespace faprobe
