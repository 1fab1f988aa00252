/*
 * Judges a database's bytes after a run against those before it, one fixed-size record at a time,
 * and reports the first problem as text. One check derives what is allowed from the old record
 * through ClassifyRecord; the other compares with an expected image that the caller supplies. Both
 * settle the lengths first, so that one offset fits every view, and compare the bytes behind the
 * last whole record separately.
 */
#include "support/record_check.h"

#include <algorithm>
#include <cstdint>

#include "support/board_layout.h"
#include "support/record_bytes.h"

namespace faprobe::test {

namespace {

// The spans that the record rules write, by offset and width.
constexpr std::size_t kStampAt = layout::kStamp, kStampWidth = layout::kStampWidth;
constexpr std::size_t kMissingFlagAt = layout::kMissingFlag;
constexpr std::size_t kClearedWordAt = layout::kClearedWord;
constexpr std::size_t kSizeAt = layout::kSize;
constexpr std::size_t kBlankedAt = layout::kBlanked, kBlankedWidth = layout::kBlankedWidth;
constexpr std::size_t kPartnerAt = layout::kRaisedPartner;
constexpr std::size_t kRaisedAt = layout::kRaisedValue;
constexpr std::size_t kRulesEnd = layout::kRulesEnd;

// Compares the half-open span from `from` up to but not including `to`. substr throws when `from`
// lies past the end, which is why ClassifyRecord checks the sizes before it calls this.
bool Same(std::string_view a, std::string_view b, std::size_t from, std::size_t to) {
  return a.substr(from, to - from) == b.substr(from, to - from);
}

// `n` counts from 0, the message from 1.
std::string RecordProblem(std::size_t n, const char* what) {
  return "record " + std::to_string(n + 1) + ": " + what;
}

}  // namespace

RecordOutcome ClassifyRecord(std::string_view before, std::string_view after) {
  if (before.size() != kFileRecordBytes || after.size() != kFileRecordBytes) {
    return RecordOutcome::kBroken;
  }
  // This has to come before the rules: an untouched record may still hold a nonzero cleared word
  // or text in the blanked span, and would fail them.
  if (before == after) return RecordOutcome::kUnchanged;
  // Never touched: the start, the file name, the span after the blanked
  // text and the end.
  if (!Same(before, after, 0, kStampAt) || !Same(before, after, kSizeAt + 4, kBlankedAt) ||
      !Same(before, after, kBlankedAt + kBlankedWidth, kPartnerAt) ||
      !Same(before, after, kRulesEnd, kFileRecordBytes)) {
    return RecordOutcome::kBroken;
  }
  // This rule and the next look at the result alone: found or missing, an updated record has 0 and
  // blanks here, whatever stood there before.
  if (Le16(after, kClearedWordAt) != 0) return RecordOutcome::kBroken;
  if (after.substr(kBlankedAt, kBlankedWidth) != std::string(kBlankedWidth, ' ')) {
    return RecordOutcome::kBroken;
  }
  // Read as signed, so 0xFFFFFFFF is -1 and counts as below 1. Old values of 0 or -1 must have
  // become 1, with the partner set to 1 as well; an old value of 5 must stay, and the partner with
  // it.
  const auto raisedBefore = static_cast<int32_t>(Le32(before, kRaisedAt));
  if (raisedBefore < 1) {
    if (Le32(after, kRaisedAt) != 1 || Le32(after, kPartnerAt) != 1) return RecordOutcome::kBroken;
  } else if (!Same(before, after, kPartnerAt, kRulesEnd)) {
    return RecordOutcome::kBroken;
  }
  switch (Le16(after, kMissingFlagAt)) {
    case 0:  // the size and the stamp may have been stored
      return RecordOutcome::kFound;
    case 1:
      // A missing file has no size or stamp to store, so a change in either means the record mixes
      // both rules.
      if (!Same(before, after, kStampAt, kStampAt + kStampWidth) ||
          !Same(before, after, kSizeAt, kSizeAt + 4)) {
        return RecordOutcome::kBroken;
      }
      return RecordOutcome::kMissing;
    default:
      return RecordOutcome::kBroken;
  }
}

std::string CheckDatabaseByRules(std::string_view before, std::string_view after) {
  if (before.size() != after.size()) {
    return "length " + std::to_string(after.size()) + " instead of " +
           std::to_string(before.size());
  }
  // Rounds down: with records of 582 bytes, 1200 bytes hold 2 records, and the 36 bytes left over
  // are compared after the loop.
  const std::size_t count = before.size() / kFileRecordBytes;
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t at = n * kFileRecordBytes;
    if (ClassifyRecord(before.substr(at, kFileRecordBytes), after.substr(at, kFileRecordBytes)) ==
        RecordOutcome::kBroken) {
      return RecordProblem(n, "changed beyond the rules");
    }
  }
  if (before.substr(count * kFileRecordBytes) != after.substr(count * kFileRecordBytes)) {
    return "the bytes after the last whole record changed";
  }
  return {};
}

long LeadingUpdated(std::string_view updated, std::string_view after) {
  const std::size_t count = std::min(updated.size(), after.size()) / kFileRecordBytes;
  std::size_t n = 0;
  // Stops at the first record that differs, so a later match does not count. A record that the
  // update leaves identical counts as updated even if the run never reached it.
  while (n < count && updated.substr(n * kFileRecordBytes, kFileRecordBytes) ==
                          after.substr(n * kFileRecordBytes, kFileRecordBytes)) {
    ++n;
  }
  return static_cast<long>(n);
}

std::string CheckDatabaseAgainst(std::string_view before, std::string_view updated,
                                 std::string_view after, long updatedCount) {
  if (before.size() != after.size()) {
    return "length " + std::to_string(after.size()) + " instead of " +
           std::to_string(before.size());
  }
  if (updated.size() != before.size()) return "the expected file has another length";
  const std::size_t count = before.size() / kFileRecordBytes;
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t at = n * kFileRecordBytes;
    const std::string_view was = before.substr(at, kFileRecordBytes);
    const std::string_view rule = updated.substr(at, kFileRecordBytes);
    const std::string_view now = after.substr(at, kFileRecordBytes);
    if (updatedCount < 0) {
      // Without a count each record is judged on its own, so updated and old records may alternate
      // in any order.
      if (now != was && now != rule) return RecordProblem(n, "neither as it was nor updated");
    } else if (static_cast<long>(n) < updatedCount) {
      // With a count of 2, records 0 and 1 must match `updated` and every later one must still
      // match `before`.
      if (now != rule) return RecordProblem(n, "not updated by its rule");
    } else if (now != was) {
      return RecordProblem(n, "changed, though the run had stopped before it");
    }
  }
  if (before.substr(count * kFileRecordBytes) != after.substr(count * kFileRecordBytes)) {
    return "the bytes after the last whole record changed";
  }
  return {};
}

std::string FirstDifference(std::string_view a, std::string_view b) {
  if (a == b) return "";
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // When one text is the start of the other, the loop ends at the shorter length, and that is the
  // byte named. Byte 581 falls in record 1, byte 582 in record 2.
  return "differ at byte " + std::to_string(at) + " (record " +
         std::to_string(at / kFileRecordBytes + 1) + "), lengths " + std::to_string(a.size()) +
         " and " + std::to_string(b.size());
}

}  // namespace faprobe::test
