// Another program cuts an area database short while the scan is in it.
// The run never cuts, empties or grows back the file to mend anything: the
// records past the new end are neither shown, counted nor written,
// standard error gets one line naming the database with its lengths, and
// the run goes on with the next area.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/fault_board.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

constexpr int kRecords = 20000;
constexpr int kSecondRecords = 3;

// Standard error without the warnings of the board (its last record holds
// an area, and half its files are missing): the lines of the cut.
std::string WithoutWarnings(const std::string& errors) {
  std::string kept;
  std::size_t at = 0;
  while (at < errors.size()) {
    const std::size_t end = std::min(errors.find('\n', at), errors.size() - 1) + 1;
    const std::string_view line = std::string_view(errors).substr(at, end - at);
    if (!line.starts_with("faprobe: warning: ")) kept += line;
    at = end;
  }
  return kept;
}

struct CutCase {
  const char* name;
  std::size_t cutTo;  // the database's new length in bytes
};

TEST(ShrinkingDatabaseTest, RecordsPastTheNewEndAreNeitherShownCountedNorWritten) {
  const std::vector<CutCase> cases = {
      {"at a record's end", 15000 * kFileRecordBytes},
      {"in the middle of a record", 15000 * kFileRecordBytes + 100},
      {"to nothing", 0},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, kRecords, kSecondRecords);
    const fs::path errors = board.root.path / "errors";

    // The scan is held back by its output pipe, which the test reads only
    // as far as the first file line: it is then a few thousand records on
    // at most.
    SpawnedRun spawned = SpawnFaprobe(board.bbs, {}, "/dev/zero", BoardEnvironment(board), errors);
    std::string output;
    ASSERT_TRUE(ReadUntil(spawned, FoundLine("C:\\FILES\\A.TXT", std::nullopt, ""), output));
    ASSERT_EQ(truncate(MainDatabase(board).c_str(), static_cast<off_t>(c.cutTo)), 0);
    const ProgramRun run = DrainAndWait(spawned, output);
    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, 0);

    // Area A's lines: one per record processed, all before the second area.
    const std::size_t secondAt = run.output.find(WorkingLine("Second area"));
    ASSERT_NE(secondAt, std::string::npos);
    const std::string mainLines = run.output.substr(0, secondAt);
    const std::size_t shown = CountOf(mainLines, FoundLine("C:\\FILES\\A.TXT", std::nullopt, "")) +
                              CountOf(mainLines, MissingLine("C:\\FILES\\B.TXT"));
    const std::size_t wholeLeft = c.cutTo / kFileRecordBytes;
    if (wholeLeft > 0) {
      EXPECT_EQ(shown, wholeLeft);
    } else {
      EXPECT_GE(shown, 1u);
    }
    std::string processed = std::to_string(shown + kSecondRecords);
    processed.insert(0, 5 - std::min<std::size_t>(5, processed.size()), ' ');
    EXPECT_NE(run.output.find("Processed    " + processed + " files."), std::string::npos);

    const std::string after = ReadFile(MainDatabase(board));
    ASSERT_EQ(after.size(), c.cutTo);  // never grown back
    EXPECT_EQ(LeadingUpdated(board.mainUpdated, after), static_cast<long>(wholeLeft));
    // The piece of a record left at the end is as the other program left it.
    EXPECT_TRUE(after.substr(wholeLeft * kFileRecordBytes) ==
                board.mainBefore.substr(wholeLeft * kFileRecordBytes,
                                        c.cutTo - wholeLeft * kFileRecordBytes));
    EXPECT_TRUE(ReadFile(SecondDatabase(board)) == board.secondUpdated);

    const std::string expectedError =
        "faprobe: C:\\BBS\\DATA\\MAIN    .dat: cut short during the scan, from " +
        std::to_string(board.mainBefore.size()) + " to " + std::to_string(c.cutTo) +
        " bytes; the area ends at the new end\n";
    EXPECT_EQ(WithoutWarnings(ReadFile(errors)), expectedError);
  }
}

// The line of a cut that a look after the write-back of `record` saw.
std::string CutAfterWriteLine(int record, std::size_t proved, std::size_t now) {
  return "faprobe: C:\\BBS\\DATA\\MAIN    .dat: cut short by another program during or after "
         "the write-back of record " +
         std::to_string(record) + ", from " + std::to_string(proved) +
         " bytes proved before the write to " + std::to_string(now) +
         " bytes now; the write may have extended the file past the other program's cut, so "
         "check the database with the board's own tools; the area ends there\n";
}

// Record k (from 1) of the fault board: its write-back writes bytes 374 to
// 485, or to 457 when its raised value (k - 1) % 3 - 1 is 1.
std::size_t WriteBackEnd(int k) {
  return static_cast<std::size_t>(k - 1) * kFileRecordBytes + ((k - 1) % 3 == 2 ? 458 : 486);
}

// What a cut to `cut` just before the write-back of record `k` leaves:
// records before k as the rules make them and record k as it was, cut at
// `cut`; then, where the write-back reaches past the cut, zeros up to its
// span and its span as the rules make it.
std::string LeftByCutBeforeWrite(const FaultBoard& board, int k, std::size_t cut) {
  const std::size_t start = static_cast<std::size_t>(k - 1) * kFileRecordBytes;
  std::string left = board.mainUpdated.substr(0, start) + board.mainBefore.substr(start);
  left.replace(start + 374, WriteBackEnd(k) - start - 374, board.mainUpdated, start + 374,
               WriteBackEnd(k) - start - 374);
  std::string expected = left.substr(0, cut);
  if (WriteBackEnd(k) > cut) {
    expected.resize(WriteBackEnd(k), '\0');
    const std::size_t from = std::max(cut, start + 374);
    expected.replace(from, WriteBackEnd(k) - from, left, from, WriteBackEnd(k) - from);
  }
  return expected;
}

// Waits (up to a minute, which only bounds a run that never gets there)
// until the run has written back the first record of MAIN.DAT.
bool FirstRecordUpdated(const FaultBoard& board) {
  const std::string first = board.mainUpdated.substr(0, kFileRecordBytes);
  std::string now(kFileRecordBytes, '\0');
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    const int database = open(MainDatabase(board).c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = database < 0 ? -1 : pread(database, now.data(), now.size(), 0);
    if (database >= 0) close(database);
    if (got == static_cast<ssize_t>(now.size()) && now == first) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// The lines of the cut log that name a board file (every line does: the
// run makes no CSV output here).
std::string CutLog(const fs::path& log) { return fs::exists(log) ? ReadFile(log) : ""; }

// The other program's cut lands after the write-back's read has shown that
// the file holds the record and before the record's write, which then
// grows the file again from the cut to the end of the bytes it writes.
// Nothing mends that: no call of the run shortens the file, the line on
// standard error names the record and both lengths and says that the write
// may have extended the file, --strict exits 1, and the run goes on with
// the next area. The fault shim places the cut there every time.
TEST(ShrinkingDatabaseTest, ACutJustBeforeAWriteBackIsToldAndNeverMended) {
  struct RaceCase {
    const char* name;
    int writeAt;        // the write-back the cut lands just before
    std::size_t cutTo;  // where the other program cuts the database
  };
  constexpr std::size_t kRecord = kFileRecordBytes;
  const std::vector<RaceCase> cases = {
      {"to nothing", 40, 0},
      {"records below the record", 40, 5 * kRecord + 100},
      {"inside the record, before the bytes written", 40, 39 * kRecord + 100},
      {"inside the record, past the bytes written", 40, 39 * kRecord + 500},
      {"before the area's last record", 200, 100 * kRecord},
  };
  for (const RaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, 200, kSecondRecords);
    const fs::path cuts = board.root.path / "cuts.log";
    const ProgramRun run =
        RunFaprobe(board.bbs, {"--strict"}, "/dev/zero",
                   FaultEnvironment(board, {"FAULT_SHIM_WRITE_AT=" + std::to_string(c.writeAt),
                                            "FAULT_SHIM_WRITE_MODE=cut",
                                            "FAULT_SHIM_CUT_TO=" + std::to_string(c.cutTo),
                                            "FAULT_SHIM_CUT_LOG=" + cuts.string()}));
    EXPECT_EQ(run.exitCode, 1);
    const std::string expected = LeftByCutBeforeWrite(board, c.writeAt, c.cutTo);
    EXPECT_EQ(FirstDifference(ReadFile(MainDatabase(board)), expected), "");
    EXPECT_EQ(CutLog(cuts), "");
    EXPECT_TRUE(ReadFile(SecondDatabase(board)) == board.secondUpdated);
    // The write-back's read of the record and the one after it proved the
    // file that long (the last record: the file's end, 100 bytes past it).
    const std::size_t proved = c.writeAt == 200 ? board.mainBefore.size()
                                                : static_cast<std::size_t>(c.writeAt + 1) * kRecord;
    EXPECT_EQ(WithoutWarnings(run.errors), CutAfterWriteLine(c.writeAt, proved, expected.size()));
  }
}

// --strict tells a run whose area was cut short, with records left
// unchecked, from a clean one, even when nothing was missing.
TEST(ShrinkingDatabaseTest, StrictExitCodeTellsThatAnAreaWasCutShort) {
  struct Case {
    bool cut;
    bool strict;
    int exitCode;
  };
  for (const Case& c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
    SCOPED_TRACE(std::string(c.cut ? "cut" : "not cut") + (c.strict ? ", --strict" : ""));
    Board board;
    MakeBigAreaBoard(board, 10);  // every file present
    std::vector<std::string> faults;
    if (c.cut)
      faults = {"FAULT_SHIM_WRITE_AT=3", "FAULT_SHIM_WRITE_MODE=cut",
                "FAULT_SHIM_CUT_TO=" + std::to_string(3 * kFileRecordBytes)};
    std::vector<std::string> arguments;
    if (c.strict) arguments.push_back("--strict");
    const ProgramRun run =
        RunFaprobe(board.bbs, arguments, "/dev/zero", FaultEnvironment(board, faults));
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.output.find("Missing          0 files."), std::string::npos);
    EXPECT_EQ(run.errors.find("cut short") != std::string::npos, c.cut) << run.errors;
  }
}

// Another program truncates a large database for real while the scan
// writes it back, at a moment of its own. The run never shortens the file
// itself; whenever the file is left longer than the cut, a write-back grew
// it again, and the line on standard error says so, naming that record
// and the length it left. The records below the cut are whole: updated as
// far as the scan got, as they were after that. The database is flushed to
// disk first, so the truncate has blocks to free and takes long enough to
// overlap writes. A trial whose cut came only after the scan was over
// proves nothing about the race (though the file must then be as cut): it
// is tried again, with a shorter delay, until enough cuts have landed
// while the scan ran.
TEST(ShrinkingDatabaseTest, ConcurrentTruncatesAreNeverMendedAndAlwaysTold) {
  constexpr int kCutsWanted = 12;
  constexpr int kMostTrials = 240;
  constexpr int kLarge = 100000;
  const std::vector<std::size_t> cuts = {0, 1000 * kFileRecordBytes, 1000 * kFileRecordBytes + 100,
                                         37 * 4096};
  FaultBoard board;
  MakeFaultBoard(board, kLarge, kSecondRecords);
  const fs::path input = board.root.path / "input";
  const fs::path cutLog = board.root.path / "cuts.log";
  WriteFile(input, std::string(200000, 'x'));
  std::mt19937 random(16);
  int cutSeen = 0;
  unsigned delayLimitMs = 40;  // the cut comes up to this long after the first write-back
  for (int trial = 0; trial < kMostTrials && cutSeen < kCutsWanted; ++trial) {
    // Each length is cut to in turn, a trial that missed the scan again.
    const std::size_t cut = cuts[static_cast<std::size_t>(cutSeen) % cuts.size()];
    SCOPED_TRACE("trial " + std::to_string(trial) + ", cut to " + std::to_string(cut));
    WriteFile(MainDatabase(board), board.mainBefore);
    WriteFile(SecondDatabase(board), board.secondBefore);
    const int database = open(MainDatabase(board).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(database, 0);
    ASSERT_EQ(fsync(database), 0);
    close(database);

    ProgramRun run;
    std::thread scan([&] {
      run = RunFaprobe(board.bbs, {}, input,
                       FaultEnvironment(board, {"FAULT_SHIM_CUT_LOG=" + cutLog.string()}));
    });
    // The cut comes a moment after the scan's first write-back, while the
    // scan writes back record after record.
    const bool started = FirstRecordUpdated(board);
    if (started) std::this_thread::sleep_for(std::chrono::milliseconds(random() % delayLimitMs));
    const int truncated = truncate(MainDatabase(board).c_str(), static_cast<off_t>(cut));
    scan.join();
    ASSERT_TRUE(started) << "the scan wrote back no record";
    ASSERT_EQ(truncated, 0);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(CutLog(cutLog), "");
    const std::string after = ReadFile(MainDatabase(board));
    const std::string cutLines = WithoutWarnings(run.errors);
    if (cutLines.empty()) {  // the scan was over before the cut
      EXPECT_EQ(after.size(), cut);
      delayLimitMs = std::max(1u, delayLimitMs / 2);
      continue;
    }
    ++cutSeen;
    EXPECT_GE(after.size(), cut);
    const std::size_t whole = cut / kFileRecordBytes;
    const long updated =
        LeadingUpdated(board.mainUpdated, after.substr(0, whole * kFileRecordBytes));
    EXPECT_EQ(CheckDatabaseAgainst(board.mainBefore.substr(0, whole * kFileRecordBytes),
                                   board.mainUpdated.substr(0, whole * kFileRecordBytes),
                                   after.substr(0, whole * kFileRecordBytes), updated),
              "");
    if (after.size() > cut) {
      // Grown again by the write-back of record k, to the end of its span.
      const std::size_t k = (after.size() - 1) / kFileRecordBytes + 1;
      const std::size_t spanEnd = after.size() - (k - 1) * kFileRecordBytes;
      EXPECT_TRUE(spanEnd == 458 || spanEnd == 486) << spanEnd;
      EXPECT_NE(cutLines.find("during or after the write-back of record " + std::to_string(k) +
                              ", from "),
                std::string::npos)
          << cutLines;
      EXPECT_NE(cutLines.find(" to " + std::to_string(after.size()) + " bytes now; the write may"),
                std::string::npos)
          << cutLines;
    }
  }
  // A machine too fast or too busy for the delays would otherwise let the
  // test prove nothing.
  EXPECT_EQ(cutSeen, kCutsWanted) << "too few cuts landed while the scan ran";
}

}  // namespace
}  // namespace faprobe::test
