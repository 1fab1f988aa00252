/*
 * Works out, from the offsets of board_layout.h, the bytes that a file record should have after
 * the found or the missing rule, and the report cells read from a record before the run. Common
 * makes the changes that both rules share, AfterFound and AfterMissing choose the flag, and the
 * two database functions apply them record by record to a copy.
 */
#include "support/expected_records.h"

#include "support/board_layout.h"
#include "support/record_bytes.h"

namespace faprobe::test {

namespace {

// missingFlag, clearedWord, the raised value and the blanked text: what
// both rules do.
std::string Common(std::string record, uint16_t missingFlag) {
  PutLe16(record, layout::kMissingFlag, missingFlag);
  PutLe16(record, layout::kClearedWord, 0);
  // Compared as a signed number: 0xFFFFFFFF is -1 and is raised, while 5 leaves both fields as
  // they are.
  if (static_cast<int32_t>(Le32(record, layout::kRaisedValue)) < 1) {
    PutLe32(record, layout::kRaisedValue, 1);
    PutLe32(record, layout::kRaisedPartner, 1);
  }
  record.replace(layout::kBlanked, layout::kBlankedWidth, std::string(layout::kBlankedWidth, ' '));
  return record;
}

}  // namespace

std::string AfterFound(std::string record, std::optional<int32_t> size,
                       std::optional<std::string_view> stamp) {
  record = Common(std::move(record), 0);
  if (size) PutLe32(record, layout::kSize, static_cast<uint32_t>(*size));
  if (stamp)
    record.replace(layout::kStamp, layout::kStampWidth, Padded(*stamp, layout::kStampWidth));
  return record;
}

std::string AfterMissing(std::string record) { return Common(std::move(record), 1); }

std::string EachAfterFound(std::string_view database) {
  std::string updated(database);
  // Bytes after the last whole record stay as they are: 1200 bytes hold two records of 582 and 36
  // untouched bytes.
  for (std::size_t at = 0; at + layout::kFileRecord <= updated.size(); at += layout::kFileRecord) {
    updated.replace(
        at, layout::kFileRecord,
        AfterFound(updated.substr(at, layout::kFileRecord), std::nullopt, std::nullopt));
  }
  return updated;
}

std::string EachAfterMissing(std::string_view database) {
  std::string updated(database);
  for (std::size_t at = 0; at + layout::kFileRecord <= updated.size(); at += layout::kFileRecord) {
    updated.replace(at, layout::kFileRecord, AfterMissing(updated.substr(at, layout::kFileRecord)));
  }
  return updated;
}

}  // namespace faprobe::test

namespace faprobe::test {

std::string AsReadCells(std::string_view database, int recordNumber) {
  const std::string_view record = database.substr(
      static_cast<std::size_t>(recordNumber - 1) * layout::kFileRecord, layout::kFileRecord);
  const uint16_t flag = Le16(record, layout::kMissingFlag);
  const uint32_t size = Le32(record, layout::kSize);
  // A flag other than 1 counts as found. The size is unsigned, so a stored -1 gives 4294967295.
  return std::string(flag == 1 ? "missing" : "found") + "," + std::to_string(size);
}

}  // namespace faprobe::test
