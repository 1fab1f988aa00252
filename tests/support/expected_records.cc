#include "support/expected_records.h"

#include "support/board_builder.h"

namespace faprobe::test {

namespace {

int32_t Le32(const std::string& bytes, std::size_t offset) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return static_cast<int32_t>(value);
}

// missingFlag, clearedWord, the raised value and the blanked text: what
// both rules do.
std::string Common(std::string record, uint16_t missingFlag) {
  PutLe16(record, 374, missingFlag);
  PutLe16(record, 376, 0);
  if (Le32(record, 482) < 1) {
    PutLe32(record, 482, 1);
    PutLe32(record, 478, 1);
  }
  record.replace(394, 64, std::string(64, ' '));
  return record;
}

}  // namespace

std::string AfterFound(std::string record, std::optional<int32_t> size,
                       std::optional<std::string_view> stamp) {
  record = Common(std::move(record), 0);
  if (size) PutLe32(record, 378, static_cast<uint32_t>(*size));
  if (stamp) record.replace(334, 40, Padded(*stamp, 40));
  return record;
}

std::string AfterMissing(std::string record) { return Common(std::move(record), 1); }

}  // namespace faprobe::test
