// Checks on area databases after a run that may have been cut short: every
// record is either exactly as it was or what the record rules make of it,
// and nothing else of the file changed.
#pragma once

#include <string>
#include <string_view>

#include "support/board_layout.h"

namespace faprobe::test {

inline constexpr std::size_t kFileRecordBytes = layout::kFileRecord;

enum class RecordOutcome {
  kUnchanged,
  kFound,    // the found rule, perhaps with a size and a stamp stored
  kMissing,  // the missing rule
  kBroken,   // anything else: a torn record or a change the rules do not name
};

// What became of one 582-byte record, judged from the rules alone.
RecordOutcome ClassifyRecord(std::string_view before, std::string_view after);

// Judges a whole database by ClassifyRecord: the same length, every whole
// record unchanged or updated by a rule, the bytes after the last whole
// record unchanged. Gives "" when sound, else what is wrong.
std::string CheckDatabaseByRules(std::string_view before, std::string_view after);

// How many records from the start of `after` are the updated ones.
long LeadingUpdated(std::string_view updated, std::string_view after);

// The same against known results: record n of `after` is either record n
// of `before` or record n of `updated` (what the rules make of it with the
// files known to be present or missing). `updatedCount`, when given, is
// how many leading records are expected as updated and the rest unchanged
// (-1: any mix, as after a kill). Gives "" when sound.
std::string CheckDatabaseAgainst(std::string_view before, std::string_view updated,
                                 std::string_view after, long updatedCount = -1);

// Where two databases first differ (the byte and its record, and both
// lengths), "" when they are the same: a message that stays short.
std::string FirstDifference(std::string_view a, std::string_view b);

}  // namespace faprobe::test
