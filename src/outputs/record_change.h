// What changed in a record since the last run that wrote it: the record as
// read holds the missing flag that run left and the stored size (written by
// a run with /S for a found file, else by the board), so the scan tells
// what went missing, what came back and which file no longer has the size
// the record holds, at no extra call.
#pragma once

#include <cstdint>
#include <string_view>

namespace faprobe {

enum class RecordChange : uint8_t {
  kNone,
  kNewlyMissing,  // was found, is missing
  kBack,          // was missing, is found
  kSizeDiffers,   // was found, is found, and the stored size is not what /S would store
};

// Whether a missing flag as read says missing: only 1 does.
inline bool ReadsAsMissing(int16_t missingFlag) { return missingFlag == 1; }
// Whether a missing flag is one the record rules write (0 or 1).
inline bool IsRuleFlag(int16_t missingFlag) { return missingFlag == 0 || missingFlag == 1; }

// The change of a record whose missing flag and size field were
// `missingFlag` and `storedSize` as read, and whose file the scan found
// (`foundNow`) with `dosSize`, the size /S stores for it (all bits set for
// 4 GiB and more). The size is compared with or without /S, so a file of
// 4 GiB or more whose record holds what /S stores is not flagged every
// night. `kBack` wins over `kSizeDiffers`.
RecordChange ChangeOf(int16_t missingFlag, int32_t storedSize, bool foundNow, int32_t dosSize);

// "newly missing", "back", "size differs"; empty for kNone.
std::string_view ChangeWord(RecordChange change);

}  // namespace faprobe
