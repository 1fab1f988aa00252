/*
 * Builds a test board on disk together with the bytes its two databases should hold after a run,
 * so a test can compare the two. The records are generated in memory, the expected images are
 * derived from those same strings, and only the unmodified bytes are written out. Separate helpers
 * assemble the NAME=value strings under which the run meets its faults.
 */
#include "support/fault_board.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "base/ascii_text.h"
#include "support/board_layout.h"
#include "support/expected_records.h"
#include "support/record_check.h"

#ifndef FAPROBE_FAULT_SHIM
#error "FAPROBE_FAULT_SHIM names the preloaded fault library"
#endif

namespace faprobe::test {

std::string AlternatingRecords(int count, int seed) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count) * kFileRecordBytes);
  // The name alternates while n % 3 - 1 cycles through -1, 0, 1, so six records in a row cover
  // each pairing: record 0 is A.TXT with -1, record 3 is B.TXT with -1.
  for (int n = 0; n < count; ++n) {
    // Raised values below 1, at 1 and above, so that both branches of the rule show.
    bytes += FileRecordBytes(n % 2 == 0 ? "A.TXT" : "B.TXT", n % 3 - 1, seed + n);
  }
  return bytes;
}

std::string AfterRule(std::string_view record, bool found) {
  std::string whole(record.substr(0, kFileRecordBytes));
  // A short record is padded with zero bytes, so the rules get exactly kFileRecordBytes whatever
  // the caller passed.
  whole.resize(kFileRecordBytes, '\0');
  return found ? AfterFound(std::move(whole), std::nullopt, std::nullopt)
               : AfterMissing(std::move(whole));
}

std::string UpdatedByRules(std::string_view before) {
  std::string updated(before);
  // The division drops a partial record, so bytes after the last whole one stay as they were. The
  // 100-byte tail of MAIN.DAT relies on a record being longer than that.
  const std::size_t count = before.size() / kFileRecordBytes;
  for (std::size_t n = 0; n < count; ++n) {
    const std::string_view record = before.substr(n * kFileRecordBytes, kFileRecordBytes);
    // Presence is judged by name, not by looking at the disk, so this must agree with the file
    // MakeFaultBoard puts in FILES.
    const bool present =
        trimBlanks(record.substr(layout::kFileName, layout::kFileNameWidth)) == "A.TXT";
    updated.replace(n * kFileRecordBytes, kFileRecordBytes, AfterRule(record, present));
  }
  return updated;
}

fs::path MainDatabase(const Board& board) { return board.bbs / "DATA" / "MAIN.DAT"; }
fs::path SecondDatabase(const Board& board) { return board.bbs / "DATA" / "SECOND.DAT"; }

void MakeFaultBoard(FaultBoard& board, int mainRecords, int secondRecords) {
  MakeBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A') + GroupRecordBytes('F', 'B'));
  WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  WriteFile(board.bbs / "DATABASE.CFG",
            DatabaseRecordBytes("MAIN", "C:\\FILES", "Main area", 'A') +
                DatabaseRecordBytes("SECOND", "C:\\FILES", "Second area", 'B') +
                DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'A'));
  PutFile(board.driveC / "FILES" / "A.TXT", "present", 0);
  board.mainBefore = AlternatingRecords(mainRecords, 0) + std::string(100, 'T');
  // Seeds from 1000 keep these records apart from those of MAIN.DAT, whose seeds start at 0, up to
  // 1000 records there.
  board.secondBefore = AlternatingRecords(secondRecords, 1000);
  board.mainUpdated = UpdatedByRules(board.mainBefore);
  board.secondUpdated = UpdatedByRules(board.secondBefore);
  WriteFile(MainDatabase(board), board.mainBefore);
  WriteFile(SecondDatabase(board), board.secondBefore);
}

std::vector<std::string> FaultShimSettings(const std::vector<std::string>& faults) {
  std::vector<std::string> settings{std::string("LD_PRELOAD=") + FAPROBE_FAULT_SHIM};
  // A sanitized build whose runtime is a shared library (gcc's) refuses to
  // start when another library is preloaded ahead of it; the shim only wraps
  // a few file calls, so that order does no harm.
  settings.emplace_back("ASAN_OPTIONS=verify_asan_link_order=0");
  settings.insert(settings.end(), faults.begin(), faults.end());
  return settings;
}

std::vector<std::string> FaultEnvironment(const Board& board,
                                          const std::vector<std::string>& faults) {
  std::vector<std::string> environment = BoardEnvironment(board);
  const std::vector<std::string> settings = FaultShimSettings(faults);
  // Plain appending: a name already in the board's environment is not replaced but appears twice.
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

}  // namespace faprobe::test
