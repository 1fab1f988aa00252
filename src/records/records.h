// The board's records. Each record is held as its bytes, exactly as read,
// and its fields are read and written through the functions below at the
// offsets of the layout tables in record_layout.h. Integers are
// little-endian whatever the host's byte order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace faprobe {

// Record lengths of the board's files.
inline constexpr uint16_t kGroupRecordLength = 128;
inline constexpr uint16_t kSysPathsRecordLength = 360;
inline constexpr uint16_t kDatabaseRecordLength = 131;
inline constexpr uint16_t kFileRecordLength = 582;

// DBGROUP.CFG, 128-byte records.
struct GroupRecord {
  std::array<uint8_t, kGroupRecordLength> bytes{};
};
// SYSPATHS.CFG, one 360-byte record.
struct SysPathsRecord {
  std::array<uint8_t, kSysPathsRecordLength> bytes{};
};
// DATABASE.CFG, 131-byte records.
struct DatabaseRecord {
  std::array<uint8_t, kDatabaseRecordLength> bytes{};
};
// An area database, 582-byte records.
struct FileRecord {
  std::array<uint8_t, kFileRecordLength> bytes{};
};

uint8_t groupType(const GroupRecord& record);
uint8_t groupId(const GroupRecord& record);

// All 40 bytes as stored.
std::string_view dataPath(const SysPathsRecord& record);
// dataPath trimmed, with "\" appended unless it already ends in "\".
std::string dataDir(const SysPathsRecord& record);
// Joins `name` to the DOS directory `path`: a "\" between them unless
// `path` already ends in one (an empty `name` leaves `path` ending in "\").
void AppendToDirectory(std::string& path, std::string_view name);

std::string_view baseName(const DatabaseRecord& record);  // 8 bytes as stored
std::string_view filePath(const DatabaseRecord& record);  // 32 bytes as stored
std::string_view title(const DatabaseRecord& record);     // 32 bytes as stored
uint8_t areaId(const DatabaseRecord& record);
// dataDir, then baseName as stored (all 8 bytes), then ".dat".
std::string areaDatabasePath(std::string_view dataDirectory, const DatabaseRecord& record);
// The path a record's file is looked up by, into `lookupPath` (its storage
// reused): the area's filePath without blanks at either end, joined by
// AppendToDirectory to the record's fileName without blanks at either end,
// then one NUL.
void BuildLookupPath(std::string& lookupPath, const DatabaseRecord& area, const FileRecord& record);

std::string_view stampText(const FileRecord& record);  // 40 bytes as stored
int16_t missingFlag(const FileRecord& record);
int16_t clearedWord(const FileRecord& record);
int32_t fileSize(const FileRecord& record);
std::string_view fileName(const FileRecord& record);  // 12 bytes as stored
std::string_view blankedText(const FileRecord& record);
int32_t raisedPartner(const FileRecord& record);
int32_t raisedValue(const FileRecord& record);

// The record rules of an area file record (file_record_rules.cc). Only the
// fields named change; every other byte stays as read.
void ApplyFoundRule(FileRecord& record);
void ApplyMissingRule(FileRecord& record);
void StoreFileSize(FileRecord& record, int32_t size);
// At most the first 40 bytes of `stamp`, the rest of the field blanks.
void StoreStampText(FileRecord& record, std::string_view stamp);

// What the scan learnt of a record's file, as the rules store it: the found
// or the missing rule, and for a found file the size (/S) and the stamp
// (/D) when they are stored.
struct RecordUpdate {
  bool found = false;
  bool storeSize = false;
  int32_t size = 0;
  bool storeStamp = false;
  std::string_view stamp;  // the stamp text, while the update is applied
};
// Applies the rules of `update` to `record`, in the order: the rule's
// steps but the blanked text, the size, the stamp, the blanked text.
void ApplyUpdate(FileRecord& record, const RecordUpdate& update);

// The bytes of a record, first to last, from the first byte that the rules
// of `update` change in it to the last: from the stamp when one is stored,
// else from the missing flag; to raisedValue when raisedValue as read
// (in `asRead`) is below 1, else to the blanked text's end. The bytes
// inside it that the rules leave alone are written as read.
struct RecordSpan {
  std::size_t first = 0;
  std::size_t last = 0;
};
RecordSpan ChangedSpan(const FileRecord& asRead, const RecordUpdate& update);

}  // namespace faprobe
