#include "dos/find_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/ascii_text.h"
#include "base/error.h"
#include "base/little_endian.h"
#include "dos/dos_file_time.h"
#include "dos/dos_name_rules.h"
#include "dos/dos_path_resolve.h"
#include "dos/host_directory.h"
#include "dos/host_file_system.h"
#include "host/host.h"
#include "host/host_error.h"

namespace faprobe {

namespace {

constexpr int16_t kFound = 0;
constexpr int16_t kFileNotFound = 2;
constexpr int16_t kPathNotFoundCode = 3;
constexpr int16_t kNoMoreFiles = 18;
// Not a result: the kept directory was gone, resolve the path afresh.
constexpr int16_t kResolveAgain = -1;

constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;

// The find-data block: bytes 0 to 20 the search state, 21 the attribute,
// 22-23 the packed time, 24-25 the packed date, 26-29 the size, 30-42 the
// name ending in a NUL.
constexpr std::size_t kStateEnd = 21;
constexpr std::size_t kAttributeAt = 21;
constexpr std::size_t kTimeAt = 22;
constexpr std::size_t kDateAt = 24;
constexpr std::size_t kSizeAt = 26;
constexpr std::size_t kNameAt = 30;
static_assert(kNameAt + 13 == kFindDataSize);
static_assert(kAttributeAt == kStateEnd);

using FindData = std::array<uint8_t, kFindDataSize>;

// The size as the 32-bit field holds it. A size the field cannot hold
// (4 GiB and more) is all bits set, the largest it holds, never the size
// with its high bits cut off; below 4 GiB all 32 bits are the size.
uint32_t DosFileSize(int64_t size) {
  if (size < 0) return 0;
  if (static_cast<uint64_t>(size) > UINT32_MAX) return UINT32_MAX;
  return static_cast<uint32_t>(size);
}

}  // namespace

struct FileLookup::Work {
  Work(Host& theHost, DosPathResolver& pathResolver, DirectoryIndexes& indexes, FindData& block)
      : host(theHost), paths(pathResolver), directories(indexes), searchBlock(block) {}

  Host& host;
  DosPathResolver& paths;
  DirectoryIndexes& directories;
  FindData& searchBlock;
  ResolvedDosPath resolved;
  std::string hostPath;
  std::string entryName;
  FoundHostFile found;
  MissReason miss = MissReason::kNoSuchFile;
  bool packStamps = true;
  bool identities = true;      // a match tells the file's identity
  std::source_location where;  // the caller's call, for an error report
};

namespace {

using LookupWork = FileLookup::Work;

// One part of a name in the 11-character form: its first `width`
// characters in upper case up to a "*", then "?" to the end of the part
// when there was one, else blanks.
void PutNamePart(uint8_t* out, std::string_view text, std::size_t width) {
  const std::size_t count = std::min(text.size(), width);
  std::size_t i = 0;
  for (; i < count && text[i] != '*'; ++i) out[i] = static_cast<uint8_t>(AsciiUpper(text[i]));
  const uint8_t fill = i < count ? '?' : ' ';
  for (; i < width; ++i) out[i] = fill;
}

// The search state: the drive number, the last name in the 11-character
// form of the directory (name, extension, "*" spelt out as "?"), the mask.
// Bytes 13 to 20 are never written: they stay the zeros they start as.
void WriteSearchState(FindData& searchBlock, const ResolvedDosPath& resolved, uint16_t mask) {
  searchBlock[0] = resolved.drive == '\0' ? 0 : static_cast<uint8_t>(resolved.drive - 'A' + 1);
  const std::string_view name = resolved.lastName;
  const std::size_t dot = name.find('.');
  PutNamePart(&searchBlock[1], name.substr(0, dot), 8);
  PutNamePart(&searchBlock[9],
              dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1), 3);
  searchBlock[12] = static_cast<uint8_t>(mask);
}

// Takes entry `name` with its stat when the mask lets it be found; when
// not, notes why.
bool Take(LookupWork& work, std::string_view name, const FileStatus& status, uint16_t mask) {
  uint8_t attribute = 0;
  if (status.kind == FileKind::kRegular) {
    attribute = kArchive;
  } else if (status.kind == FileKind::kDirectory && (mask & kDirectory) != 0) {
    attribute = kDirectory;
  } else {
    work.miss = MissReason::kNotRegularFile;
    return false;  // devices, sockets, FIFOs; directories unless asked for
  }
  if (name.front() == '.') {
    if ((mask & kHidden) == 0) {
      work.miss = MissReason::kHidden;
      return false;
    }
    attribute |= kHidden;
  }
  if (!status.ownerWritable) {
    attribute |= kReadOnly;
  }
  const PackedDosStamp stamp =
      work.packStamps ? PackDosStamp(WholeSeconds(status.modifiedNs)) : PackedDosStamp{0, 0};
  FindData& searchBlock = work.searchBlock;
  searchBlock[kAttributeAt] = attribute;
  StoreU16LE(searchBlock, kTimeAt, stamp.time);
  StoreU16LE(searchBlock, kDateAt, stamp.date);
  StoreU32LE(searchBlock, kSizeAt, DosFileSize(status.size));
  std::array<char, 12> reported{};
  const std::size_t length = ReportedDosName(name, reported);
  std::fill(searchBlock.begin() + kNameAt, searchBlock.end(), uint8_t{0});
  std::copy_n(reported.begin(), length, searchBlock.begin() + kNameAt);
  FoundHostFile& found = work.found;
  // The files of an area are found in one directory after the other.
  if (found.directory != work.resolved.hostDirectory) {
    found.directory.assign(work.resolved.hostDirectory);
  }
  found.name.assign(name);
  found.identity = status.identity;
  found.size = status.size;
  found.modified = WholeSeconds(status.modifiedNs);
  work.miss = MissReason::kNone;
  return true;
}

// The index of the path's directory; null with `code` set when it has none.
const DirectoryIndex* IndexOrCode(LookupWork& work, int16_t& code) {
  const ResolvedDosPath& resolved = work.resolved;
  int hostError = 0;
  const DirectoryIndex* index = work.directories.IndexOf(resolved.hostDirectory, hostError);
  if (index == nullptr) {
    if (resolved.fromCache && IsMissingEntryError(hostError)) {
      code = kResolveAgain;
    } else if (IsLookupMissError(hostError)) {
      code = kPathNotFoundCode;
      work.miss = MissReason::kNoSuchDirectory;
    } else {
      RaiseHostError(hostError, work.where);
    }
  }
  return index;
}

// Takes the answer of a stat of the entry; false when the entry is not
// there to be seen.
bool TakeStat(const HostResult<FileStatus>& stated, FileStatus& status,
              std::source_location where) {
  if (stated.ok()) {
    status = stated.value();
    return true;
  }
  if (!IsLookupMissError(stated.error())) {
    RaiseHostError(stated.error(), where);
  }
  return false;
}

// Stats `hostPath` (briefly: without its identity, where the host needs
// more calls for that); false when the entry is not there to be seen.
bool StatEntry(LookupWork& work, const std::string& hostPath, FileStatus& status,
               bool brief = false) {
  return TakeStat(brief ? work.host.BriefStatusOfPath(hostPath) : work.host.StatusOfPath(hostPath),
                  status, work.where);
}

// Stats work.entryName in the directory of `index`, which the index's stat
// has just found at `directory`: through the descriptor of the directory
// it holds, a walk of one name instead of the whole path, else through the
// whole path. False when the entry is not there to be seen.
bool StatInIndexed(const DirectoryIndex& index, const std::string& directory, LookupWork& work,
                   FileStatus& status) {
  // A path too long for the host is refused by stat; the same answer is
  // given for it without the descriptor.
  const bool brief = !work.identities;
  if (index.directory.isOpen() &&
      directory.size() + 1 + work.entryName.size() < work.host.PathLimit()) {
    return TakeStat(
        brief ? work.host.BriefStatusInDirectory(index.directory, directory, work.entryName)
              : work.host.StatusInDirectory(index.directory, work.entryName, false),
        status, work.where);
  }
  JoinHostPath(directory, work.entryName, work.hostPath);
  return StatEntry(work, work.hostPath, status, brief);
}

// Two ways to the entry: a stat of the exact spelling, which settles it at
// once when that entry is there, or the directory's index first, which
// settles a missing name with one stat of the directory and finds another
// letter case without a failed stat. The directory's last listing, as it
// was, tells which way is likely to need one call: the exact stat when it
// held the exact spelling (or when there is none yet), the index otherwise.
// Either way the answer rests on a call made now, never on the old listing.
int16_t SearchName(LookupWork& work, uint16_t mask) {
  const ResolvedDosPath& resolved = work.resolved;
  FileStatus status;
  const DirectoryIndex* hint = work.directories.LastListingOf(resolved.hostDirectory);
  const std::string* hinted = hint == nullptr ? nullptr : MatchEntry(*hint, resolved.lastName);
  const uint64_t hintListing = hint == nullptr ? 0 : hint->listing;
  // Where the host folds letter case, only the index tells the entry's own
  // spelling.
  const bool indexFirst = work.host.FoldsLetterCase() ||
                          (hint != nullptr && (hinted == nullptr || *hinted != resolved.lastName));
  if (!indexFirst) {
    JoinHostPath(resolved.hostDirectory, resolved.lastName, work.hostPath);
    if (StatEntry(work, work.hostPath, status)) {
      return Take(work, resolved.lastName, status, mask) ? kFound : kFileNotFound;
    }
  }
  int16_t code = kFound;
  const DirectoryIndex* index = IndexOrCode(work, code);
  if (index == nullptr) {
    return code;
  }
  // The listing the guess came from answers the same, unless it was made again.
  const std::string* entry = index == hint && index->listing == hintListing
                                 ? hinted
                                 : MatchEntry(*index, resolved.lastName);
  if (entry == nullptr) {
    entry = MatchUtf8Form(*index, resolved.lastName);
  }
  if (entry == nullptr) {
    return kFileNotFound;
  }
  if (!indexFirst && *entry == resolved.lastName) {
    return kFileNotFound;  // the exact entry is there but not to be seen: a broken link
  }
  work.entryName = *entry;
  if (!StatInIndexed(*index, resolved.hostDirectory, work, status)) {
    return kFileNotFound;
  }
  return Take(work, work.entryName, status, mask) ? kFound : kFileNotFound;
}

int16_t SearchWildcard(LookupWork& work, uint16_t mask) {
  const ResolvedDosPath& resolved = work.resolved;
  int16_t code = kFound;
  const DirectoryIndex* index = IndexOrCode(work, code);
  if (index == nullptr) {
    return code;
  }
  // Why nothing matched: a match that is no regular file tells more than
  // a hidden one, which tells more than none.
  MissReason miss = MissReason::kNoSuchFile;
  for (const std::string& name : index->names) {
    if (name.front() == '.' && (mask & kHidden) == 0) {
      // Matched only to say why, once, when nothing else is known.
      if (miss == MissReason::kNoSuchFile && MatchesWildcard(resolved.lastName, name)) {
        miss = MissReason::kHidden;
      }
      continue;
    }
    if (!MatchesWildcard(resolved.lastName, name)) {
      continue;
    }
    FileStatus status;
    JoinHostPath(resolved.hostDirectory, name, work.hostPath);
    if (StatEntry(work, work.hostPath, status)) {
      if (Take(work, name, status, mask)) return kFound;
      miss = MissReason::kNotRegularFile;
    }
  }
  work.miss = miss;
  return kNoMoreFiles;
}

int16_t Search(LookupWork& work, std::string_view path, uint16_t mask) {
  for (int attempt = 0;; ++attempt) {
    work.paths.Resolve(path, attempt == 0, work.resolved);
    WriteSearchState(work.searchBlock, work.resolved, mask);
    work.miss = MissReason::kNoSuchFile;
    switch (work.resolved.fault) {
      case PathFault::kNone:
        break;
      case PathFault::kBadLastName:
        work.miss = MissReason::kNotDosName;
        return kFileNotFound;
      case PathFault::kHostError:
        if (!IsLookupMissError(work.resolved.hostError)) {
          RaiseHostError(work.resolved.hostError, work.where);
        }
        work.miss = MissReason::kNoSuchDirectory;
        return kPathNotFoundCode;
      case PathFault::kUnmappedDrive:
        work.miss = MissReason::kNoSuchDrive;
        return kPathNotFoundCode;
      case PathFault::kBadDirectoryName:
      case PathFault::kTooLong:
      case PathFault::kMissingDirectory:
        work.miss = MissReason::kNoSuchDirectory;
        return kPathNotFoundCode;
    }
    if (work.resolved.lastName.empty()) {
      work.miss = MissReason::kNotRegularFile;
      return kPathNotFoundCode;  // the path names a directory, not an entry in it
    }
    const int16_t code =
        work.resolved.wildcard ? SearchWildcard(work, mask) : SearchName(work, mask);
    if (code != kResolveAgain) {
      return code;
    }
    work.paths.Forget(work.resolved);
  }
}

}  // namespace

FileLookup::FileLookup(Host& host, DosPathResolver& paths, DirectoryIndexes& directories)
    : work_(std::make_unique<Work>(host, paths, directories, findData_)) {}

FileLookup::~FileLookup() = default;

const FoundHostFile& FileLookup::LastFound() const { return work_->found; }

MissReason FileLookup::LastMiss() const { return work_->miss; }

void FileLookup::PackStamps(bool wanted) { work_->packStamps = wanted; }

void FileLookup::TellIdentities(bool wanted) { work_->identities = wanted; }

int16_t FileLookup::Find(std::string_view path, uint16_t attributeMask, FindResult& result,
                         std::source_location where) {
  work_->where = where;
  work_->miss = MissReason::kNoSuchFile;
  if (path.empty()) {
    return kFileNotFound;  // no search is made; the result stays as it was
  }
  // The search reads the path up to its first NUL.
  const std::string_view searched = path.substr(0, path.find('\0'));
  const int16_t code =
      ConcerningPath(searched, [&] { return Search(*work_, searched, attributeMask); });
  result = FindResult{};
  result.attribute = findData_[kAttributeAt];
  result.packedTime = LoadU16LE(findData_, kTimeAt);
  result.packedDate = LoadU16LE(findData_, kDateAt);
  result.size = LoadI32LE(findData_, kSizeAt);
  const void* nameEnd = std::memchr(&findData_[kNameAt], 0, result.name.size());
  const std::size_t nameLength =
      nameEnd == nullptr
          ? result.name.size()
          : static_cast<std::size_t>(static_cast<const uint8_t*>(nameEnd) - &findData_[kNameAt]);
  std::memcpy(result.name.data(), &findData_[kNameAt], nameLength);
  return code;
}

int16_t FindFile(HostFileSystem& files, std::string_view path, const uint16_t& attributeMask,
                 FindResult& result, std::source_location where) {
  return files.lookup.Find(path, attributeMask, result, where);
}

}  // namespace faprobe
