// The found rule, the missing rule, and the stores of the size and the
// stamp. Each changes only the fields it names; every other byte of the
// record stays exactly as read.
#include <algorithm>
#include <span>

#include "base/little_endian.h"
#include "records/record_layout.h"
#include "records/records.h"

namespace faprobe {

namespace {

namespace file = layout::file;

// The steps shared by both rules, after the missing flag: the cleared word,
// the raise of raisedValue, and the blanked text.
void ApplyCommonSteps(FileRecord& record) {
  std::span<uint8_t> bytes(record.bytes);
  StoreI16LE(bytes, file::kClearedWord, 0);
  if (LoadI32LE(bytes, file::kRaisedValue) < 1) {
    StoreI32LE(bytes, file::kRaisedValue, 1);
    StoreI32LE(bytes, file::kRaisedPartner, 1);
  }
  std::fill_n(bytes.begin() + file::kBlankedText, file::kBlankedTextWidth, uint8_t{' '});
}

}  // namespace

void ApplyFoundRule(FileRecord& record) {
  StoreI16LE(record.bytes, file::kMissingFlag, 0);
  ApplyCommonSteps(record);
}

void ApplyMissingRule(FileRecord& record) {
  StoreI16LE(record.bytes, file::kMissingFlag, 1);
  ApplyCommonSteps(record);
}

void StoreFileSize(FileRecord& record, int32_t size) {
  StoreI32LE(record.bytes, file::kFileSize, size);
}

void StoreStampText(FileRecord& record, std::string_view stamp) {
  const std::span<uint8_t> field =
      std::span<uint8_t>(record.bytes).subspan(file::kStampText, file::kStampTextWidth);
  const std::size_t copied = std::min(stamp.size(), field.size());
  std::transform(stamp.begin(), stamp.begin() + static_cast<std::ptrdiff_t>(copied), field.begin(),
                 [](char c) { return static_cast<uint8_t>(c); });
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(copied), field.end(), uint8_t{' '});
}

void ApplyUpdate(FileRecord& record, const RecordUpdate& update) {
  if (update.found) {
    ApplyFoundRule(record);
    if (update.storeSize) StoreFileSize(record, update.size);
    if (update.storeStamp) StoreStampText(record, update.stamp);
  } else {
    ApplyMissingRule(record);
  }
}

RecordSpan ChangedSpan(const FileRecord& asRead, const RecordUpdate& update) {
  RecordSpan span;
  span.first = update.found && update.storeStamp ? file::kStampText : file::kMissingFlag;
  span.last = LoadI32LE(asRead.bytes, file::kRaisedValue) < 1
                  ? file::kRaisedValue + 3
                  : file::kBlankedText + file::kBlankedTextWidth - 1;
  return span;
}

}  // namespace faprobe
