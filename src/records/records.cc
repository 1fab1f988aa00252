/*
 * Gives the fields of raw board records as values and joins some of them into DOS paths. The text
 * getters return views into the record's own bytes with the padding still on, so a view must not
 * outlive its record and shows any later change to it; integers come back as copies. The path
 * builders trim blanks themselves, except that the area database path keeps its base name padded
 * and needs a directory already closed by a backslash, as dataDir returns it.
 */
#include "records/records.h"

#include <span>

#include "base/ascii_text.h"
#include "base/little_endian.h"
#include "records/record_layout.h"

namespace faprobe {

namespace {

namespace group = layout::group;
namespace syspaths = layout::syspaths;
namespace database = layout::database;
namespace file = layout::file;

// The getters index without a runtime check, so the furthest field read from each record is held
// inside it here: raisedValue starts at 482 and takes 4 bytes, ending at 486 of 582.
static_assert(group::kGroupId < kGroupRecordLength);
static_assert(syspaths::kDataPath + syspaths::kDataPathWidth <= kSysPathsRecordLength);
static_assert(database::kAreaId < kDatabaseRecordLength);
static_assert(file::kRaisedValue + 4 <= kFileRecordLength);

// A text field: all of its bytes, exactly as stored.
template <std::size_t N>
std::string_view TextField(const std::array<uint8_t, N>& bytes, std::size_t offset,
                           std::size_t width) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data() + offset), width);
}

}  // namespace

uint8_t groupType(const GroupRecord& record) { return record.bytes[group::kGroupType]; }
uint8_t groupId(const GroupRecord& record) { return record.bytes[group::kGroupId]; }

std::string_view dataPath(const SysPathsRecord& record) {
  return TextField(record.bytes, syspaths::kDataPath, syspaths::kDataPathWidth);
}

std::string dataDir(const SysPathsRecord& record) {
  std::string directory(trimBlanks(dataPath(record)));
  AppendToDirectory(directory, {});
  return directory;
}

void AppendToDirectory(std::string& path, std::string_view name) {
  // The empty test must come first, since back() on an empty string is undefined.
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
}

std::string_view baseName(const DatabaseRecord& record) {
  return TextField(record.bytes, database::kBaseName, database::kBaseNameWidth);
}
std::string_view filePath(const DatabaseRecord& record) {
  return TextField(record.bytes, database::kFilePath, database::kFilePathWidth);
}
std::string_view title(const DatabaseRecord& record) {
  return TextField(record.bytes, database::kTitle, database::kTitleWidth);
}
uint8_t areaId(const DatabaseRecord& record) { return record.bytes[database::kAreaId]; }

// No separator is added here: "C:\DATA\" and "MAIN    " give "C:\DATA\MAIN    .dat", inner blanks
// included.
std::string areaDatabasePath(std::string_view dataDirectory, const DatabaseRecord& record) {
  std::string path(dataDirectory);
  path += baseName(record);
  path += ".dat";
  return path;
}

void BuildLookupPath(std::string& lookupPath, const DatabaseRecord& area,
                     const FileRecord& record) {
  lookupPath.assign(trimBlanks(filePath(area)));
  AppendToDirectory(lookupPath, trimBlanks(fileName(record)));
  // This NUL counts in size(): "C:\FILES" and "GAME.ZIP" make 17 characters and a size of 18.
  lookupPath += '\0';
}

std::string_view stampText(const FileRecord& record) {
  return TextField(record.bytes, file::kStampText, file::kStampTextWidth);
}
int16_t missingFlag(const FileRecord& record) {
  return LoadI16LE(record.bytes, file::kMissingFlag);
}
int16_t clearedWord(const FileRecord& record) {
  return LoadI16LE(record.bytes, file::kClearedWord);
}
int32_t fileSize(const FileRecord& record) { return LoadI32LE(record.bytes, file::kFileSize); }
std::string_view fileName(const FileRecord& record) {
  return TextField(record.bytes, file::kFileName, file::kFileNameWidth);
}
std::string_view blankedText(const FileRecord& record) {
  return TextField(record.bytes, file::kBlankedText, file::kBlankedTextWidth);
}
int32_t raisedPartner(const FileRecord& record) {
  return LoadI32LE(record.bytes, file::kRaisedPartner);
}
int32_t raisedValue(const FileRecord& record) {
  return LoadI32LE(record.bytes, file::kRaisedValue);
}

}  // namespace faprobe
