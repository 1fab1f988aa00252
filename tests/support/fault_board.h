// A board for the fault tests: area A "Main area" (MAIN.DAT) and area B
// "Second area" (SECOND.DAT) in C:\BBS\DATA, their files in C:\FILES, and
// the never-visited last record. Every even-numbered record (counting from
// 0) names A.TXT, which is on disk; every odd one B.TXT, which is not. What
// the run makes of each database is computed from the bytes before the run
// by the tests' own statement of the record rules (expected_records.h),
// not by the program's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/board_builder.h"

namespace faprobe::test {

struct FaultBoard : Board {
  std::string mainBefore;    // MAIN.DAT as written, with `trailing` bytes after the records
  std::string secondBefore;  // SECOND.DAT as written
  std::string mainUpdated;   // what the rules make of every record of MAIN.DAT
  std::string secondUpdated;
};

// `mainRecords` and `secondRecords` whole records; MAIN.DAT gets 100 bytes
// more after its last record.
void MakeFaultBoard(FaultBoard& board, int mainRecords, int secondRecords);

// The database bytes of n records alternating A.TXT and B.TXT, and what the
// found rule (A.TXT) and the missing rule (B.TXT) make of them.
std::string AlternatingRecords(int count, int seed);
std::string UpdatedByRules(std::string_view before);
// One record after the found rule (`found`) or the missing rule.
std::string AfterRule(std::string_view record, bool found);

fs::path MainDatabase(const Board& board);
fs::path SecondDatabase(const Board& board);

// The settings that preload the fault shim, with `faults` (NAME=value
// texts) after them, for a run whose environment has the board's already.
std::vector<std::string> FaultShimSettings(const std::vector<std::string>& faults);

// The environment of a run with the fault shim preloaded and `faults`
// (NAME=value texts) set.
std::vector<std::string> FaultEnvironment(const Board& board,
                                          const std::vector<std::string>& faults);

}  // namespace faprobe::test
