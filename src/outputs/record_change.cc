/*
 * Decides a record's change from its old flag and the scan's result, comparing sizes last, and
 * gives each change its wording.
 */
#include "outputs/record_change.h"

namespace faprobe {

RecordChange ChangeOf(int16_t missingFlag, int32_t storedSize, bool foundNow, int32_t dosSize) {
  const bool wasMissing = ReadsAsMissing(missingFlag);
  // `dosSize` is not read without a file: flag 7, size 10 gives kNewlyMissing.
  if (!foundNow) return wasMissing ? RecordChange::kNone : RecordChange::kNewlyMissing;
  if (wasMissing) return RecordChange::kBack;
  return storedSize == dosSize ? RecordChange::kNone : RecordChange::kSizeDiffers;
}

std::string_view ChangeWord(RecordChange change) {
  switch (change) {
    case RecordChange::kNone:
      return {};
    case RecordChange::kNewlyMissing:
      return "newly missing";
    case RecordChange::kBack:
      return "back";
    case RecordChange::kSizeDiffers:
      return "size differs";
  }
  // Reached only by a value that is no enumerator; without a default, compilers can warn of an
  // unhandled one.
  return {};
}

}  // namespace faprobe
