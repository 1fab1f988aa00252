// Another program cuts an area database short while the scan is in it.
// The database never grows back: the records past the new end are neither
// shown, counted nor written, standard error gets one line naming the
// database with both lengths, and the run goes on with the next area.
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

// The cut rounded up to the file system's block of `path`.
std::size_t RoundedUpToBlock(const fs::path& path, std::size_t cut) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || status.st_blksize <= 0) return cut;
  const auto block = static_cast<std::size_t>(status.st_blksize);
  return (cut + block - 1) / block * block;
}

// What a cut that overlapped a write-back may leave: no longer than the cut
// rounded up to the block, no shorter than the cut, and nothing but the
// zeros of the cut past it, so no record written by the run lies there.
// The records below the cut are whole and updated. "" when sound.
std::string CheckLeftByCut(const FaultBoard& board, std::size_t cut) {
  const std::string after = ReadFile(MainDatabase(board));
  if (after.size() < cut || after.size() > RoundedUpToBlock(MainDatabase(board), cut)) {
    return "cut to " + std::to_string(cut) + " but left " + std::to_string(after.size());
  }
  if (after.find_first_not_of('\0', cut) != std::string::npos) {
    return "bytes other than the cut's zeros past the cut at " + std::to_string(cut);
  }
  const std::size_t whole = cut / kFileRecordBytes;
  if (LeadingUpdated(board.mainUpdated, after) != static_cast<long>(whole)) {
    return "not every record below the cut is updated";
  }
  if (after.compare(whole * kFileRecordBytes, cut - whole * kFileRecordBytes, board.mainBefore,
                    whole * kFileRecordBytes, cut - whole * kFileRecordBytes) != 0) {
    return "the piece of a record before the cut changed";
  }
  return "";
}

std::string CutLine(const FaultBoard& board, std::size_t left, bool roundedUp) {
  return "faprobe: C:\\BBS\\DATA\\MAIN    .dat: cut short during the scan, from " +
         std::to_string(board.mainBefore.size()) + " to " + std::to_string(left) + " bytes" +
         (roundedUp ? " (the cut, rounded up to the file system's block)" : "") +
         "; the area ends at the new end\n";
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

struct RaceCase {
  const char* name;
  int writeAt;        // the write-back the cut lands just before
  std::size_t cutTo;  // where the other program cuts the database
  std::size_t left;   // the length the run leaves
  bool roundedUp;     // whether that is the cut rounded up to the block
};

// Stands for the cut just below the file-system block in which the record
// before the written one begins: no hole lies between the cut and the
// write, and the record before the written one, and a few more below it,
// read back as zeros.
constexpr std::size_t kInTheBlockBelow = std::numeric_limits<std::size_t>::max();

std::size_t InTheBlockBelow(const FaultBoard& board, int writeAt) {
  const std::size_t block = RoundedUpToBlock(MainDatabase(board), 1);
  const std::size_t blockStart =
      static_cast<std::size_t>(writeAt - 2) * kFileRecordBytes / block * block;
  return blockStart > 500 ? blockStart - 500 : 5 * kFileRecordBytes + 100;
}

// The other program's cut lands after the scan has shown that the file
// holds the record and before the record's write, which then grows the
// file again from the cut. The fault shim places the cut there every time.
// The file is left as the other program cut it, found where the records
// written before stop reading back; a cut further below than those that
// are kept is found at the first hole, rounded up to the block.
TEST(ShrinkingDatabaseTest, ACutJustBeforeAWriteBackIsNotGrownBack) {
  constexpr int kWriteAt = 40;
  constexpr int kFarWriteAt = 190;  // more than a 64 KiB block of records past the cut
  const std::size_t start = (kWriteAt - 1) * kFileRecordBytes;
  const std::size_t low = 5 * kFileRecordBytes + 100;
  const std::vector<RaceCase> cases = {
      {"to nothing", kWriteAt, 0, 0, false},
      {"records below the record, past a hole", kWriteAt, low, low, false},
      {"in the block below the record's, with no hole", kWriteAt, kInTheBlockBelow, 0, false},
      {"further below than the records kept", kFarWriteAt, low, 0, true},
      {"inside the record written before", kWriteAt, start - 300, start - 300, false},
      {"at the written record's end", kWriteAt, start + kFileRecordBytes, start + kFileRecordBytes,
       false},
  };
  for (const RaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, 200, kSecondRecords);
    const std::size_t cut =
        c.cutTo == kInTheBlockBelow ? InTheBlockBelow(board, c.writeAt) : c.cutTo;
    std::size_t left = c.roundedUp ? RoundedUpToBlock(MainDatabase(board), cut) : c.left;
    if (c.cutTo == kInTheBlockBelow) left = cut;
    const fs::path input = board.root.path / "input";
    WriteFile(input, std::string(1000, 'x'));
    const ProgramRun run =
        RunFaprobe(board.bbs, {}, input,
                   FaultEnvironment(board, {"FAULT_SHIM_WRITE_AT=" + std::to_string(c.writeAt),
                                            "FAULT_SHIM_WRITE_MODE=cut",
                                            "FAULT_SHIM_CUT_TO=" + std::to_string(cut)}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(MainDatabase(board)).size(), left);
    EXPECT_EQ(CheckLeftByCut(board, cut), "");
    EXPECT_TRUE(ReadFile(SecondDatabase(board)) == board.secondUpdated);
    EXPECT_EQ(WithoutWarnings(run.errors), CutLine(board, left, c.roundedUp));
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
// writes it back, at a moment of its own; whatever the timing, the file is
// never grown back past the cut. The database is flushed to disk first, so
// the truncate has blocks to free and takes long enough to overlap writes.
// A trial whose cut came only after the scan was over proves nothing about
// the race (though the file must then be as cut): it is tried again, with
// a shorter delay, until enough cuts have landed while the scan ran.
TEST(ShrinkingDatabaseTest, ConcurrentTruncatesNeverLeaveTheFileGrownBack) {
  constexpr int kCutsWanted = 12;
  constexpr int kMostTrials = 240;
  constexpr int kLarge = 100000;
  const std::vector<std::size_t> cuts = {0, 1000 * kFileRecordBytes, 1000 * kFileRecordBytes + 100,
                                         37 * 4096};
  FaultBoard board;
  MakeFaultBoard(board, kLarge, kSecondRecords);
  const fs::path input = board.root.path / "input";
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
    std::thread scan([&] { run = RunFaprobe(board.bbs, {}, input, BoardEnvironment(board)); });
    // The cut comes a moment after the scan's first write-back, while the
    // scan writes back record after record.
    const bool started = FirstRecordUpdated(board);
    if (started) std::this_thread::sleep_for(std::chrono::milliseconds(random() % delayLimitMs));
    const int truncated = truncate(MainDatabase(board).c_str(), static_cast<off_t>(cut));
    scan.join();
    ASSERT_TRUE(started) << "the scan wrote back no record";
    ASSERT_EQ(truncated, 0);
    EXPECT_EQ(run.exitCode, 0);
    const std::size_t left = ReadFile(MainDatabase(board)).size();
    const std::string cutLines = WithoutWarnings(run.errors);
    if (cutLines.empty()) {  // the scan was over before the cut
      EXPECT_EQ(left, cut);
      delayLimitMs = std::max(1u, delayLimitMs / 2);
      continue;
    }
    ++cutSeen;
    EXPECT_EQ(CheckLeftByCut(board, cut), "");
    // A cut on a block's edge grown back and cut again there is told as
    // rounded up, like any other; one seen before a write is told as it is.
    if (left != cut || cutLines != CutLine(board, left, true)) {
      EXPECT_EQ(cutLines, CutLine(board, left, left != cut));
    }
  }
  // A machine too fast or too busy for the delays would otherwise let the
  // test prove nothing.
  EXPECT_EQ(cutSeen, kCutsWanted) << "too few cuts landed while the scan ran";
}

}  // namespace
}  // namespace faprobe::test
