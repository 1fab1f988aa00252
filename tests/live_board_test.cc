// The board goes on writing its databases while the scan is in them: nodes
// bump counters in a record, another program writes into the record before
// the one written back, the board's own tools rewrite a record. What the
// board writes outside the bytes that the rules change survives, nothing
// it writes is taken for a cut, no call of the run ever shortens a board
// file, and each database is flushed to the disk once when its area ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/fault_board.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

constexpr std::size_t kRecord = kFileRecordBytes;

// The text of FAULT_SHIM_POKE for `bytes` at each of `offsets`.
std::string PokeText(const std::vector<std::size_t>& offsets, std::string_view hexBytes) {
  std::string text;
  for (const std::size_t offset : offsets) {
    if (!text.empty()) text += ',';
    text += std::to_string(offset) + ":" + std::string(hexBytes);
  }
  return text;
}

// A fault board whose MAIN.DAT holds `records` whole records and nothing
// after them, so that its last record ends the file.
// Its records end in zeros, bytes 486 to 581, as many boards leave them.
void MakeExactBoard(FaultBoard& board, int records) {
  MakeFaultBoard(board, records, 3);
  const std::size_t whole = static_cast<std::size_t>(records) * kRecord;
  board.mainBefore.resize(whole);
  for (std::size_t at = 0; at < whole; at += kRecord) {
    board.mainBefore.replace(at + 486, kRecord - 486, kRecord - 486, '\0');
  }
  board.mainUpdated = UpdatedByRules(board.mainBefore);
  WriteFile(MainDatabase(board), board.mainBefore);
}

// The lines of the cut log (a call and the path it concerned) that name
// anything but the run's own CSV outputs.
std::string CutsOfBoardFiles(const fs::path& log) {
  if (!fs::exists(log)) return "";
  std::string kept;
  const std::string lines = ReadFile(log);
  std::size_t at = 0;
  while (at < lines.size()) {
    const std::size_t end = std::min(lines.find('\n', at), lines.size() - 1) + 1;
    const std::string_view line = std::string_view(lines).substr(at, end - at);
    if (!line.ends_with(".csv\n")) kept += line;
    at = end;
  }
  return kept;
}

// Another program writes 8 zero bytes into the record before the one being
// written back (its raisedPartner and raisedValue), just before that
// write. They are its data, not a cut: the database keeps its length and
// those zeros, and nothing is said of a cut.
TEST(LiveBoardTest, ZerosThatTheBoardWritesAreNoCut) {
  FaultBoard board;
  MakeExactBoard(board, 5);
  const fs::path cuts = board.root.path / "cuts.log";
  const std::size_t zerosAt = 3 * kRecord + 478;
  const ProgramRun run = RunFaprobe(
      board.bbs, {"--strict"}, "/dev/zero",
      FaultEnvironment(board, {"FAULT_SHIM_WRITE_AT=5", "FAULT_SHIM_WRITE_MODE=poke",
                               "FAULT_SHIM_POKE=" + PokeText({zerosAt}, "0000000000000000"),
                               "FAULT_SHIM_CUT_LOG=" + cuts.string()}));
  EXPECT_EQ(run.errors.find("cut short"), std::string::npos) << run.errors;
  const std::string after = ReadFile(MainDatabase(board));
  ASSERT_EQ(after.size(), board.mainBefore.size());
  std::string expected = board.mainUpdated;
  expected.replace(zerosAt, 8, std::string(8, '\0'));
  EXPECT_EQ(FirstDifference(after, expected), "");
  EXPECT_EQ(FirstDifference(ReadFile(SecondDatabase(board)), board.secondUpdated), "");
  EXPECT_EQ(CutsOfBoardFiles(cuts), "");
}

// The same with a program that writes those zeros into every record in a
// loop for as long as the scan runs: the database is never cut, and each
// record's bytes that the rules write are written.
TEST(LiveBoardTest, ABoardWritingZerosInALoopNeverLosesItsTail) {
  constexpr int kRecords = 200;
  constexpr int kTrials = 5;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    FaultBoard board;
    MakeExactBoard(board, kRecords);
    const fs::path cuts = board.root.path / "cuts.log";
    std::atomic<bool> scanning{true};
    std::thread zeroing([&] {
      const int database = open(MainDatabase(board).c_str(), O_WRONLY | O_CLOEXEC);
      const std::string zeros(8, '\0');
      for (int k = 0; database >= 0 && scanning.load(); k = (k + 1) % kRecords) {
        const auto offset = static_cast<off_t>(static_cast<std::size_t>(k) * kRecord + 478);
        if (pwrite(database, zeros.data(), zeros.size(), offset) != 8) break;
      }
      if (database >= 0) close(database);
    });
    const ProgramRun run =
        RunFaprobe(board.bbs, {}, "/dev/zero",
                   FaultEnvironment(board, {"FAULT_SHIM_CUT_LOG=" + cuts.string()}));
    scanning = false;
    zeroing.join();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors.find("cut short"), std::string::npos) << run.errors;
    const std::string after = ReadFile(MainDatabase(board));
    ASSERT_EQ(after.size(), board.mainBefore.size());
    for (std::size_t k = 0; k < kRecords; ++k) {
      EXPECT_EQ(after.compare(k * kRecord + 374, 84, board.mainUpdated, k * kRecord + 374, 84), 0)
          << "record " << k + 1;
    }
    EXPECT_EQ(CutsOfBoardFiles(cuts), "");
  }
}

// Bytes that the board writes into a record just before its write-back
// (after the write-back's own read of it) survive wherever the rules
// change nothing: bytes 0 to 333, 458 to 477 unless the write-back reaches
// the raised value, 486 to 581, and the stamp's bytes without /D. Inside
// the span the write-back writes its own read of them back.
TEST(LiveBoardTest, WhatTheBoardWritesOutsideTheSpanSurvives) {
  struct Case {
    const char* name;
    int record;  // the record written back after the board's write
    std::vector<std::string> arguments;
    std::vector<std::size_t> kept;      // offsets in the record whose bytes survive
    std::vector<std::size_t> reverted;  // offsets the write-back writes as it read them
  };
  const std::vector<Case> cases = {
      {"raised value 1, no stamp", 3, {}, {10, 333, 340, 458, 470, 477, 486, 581}, {374, 390, 457}},
      {"raised value below 1, no stamp", 4, {}, {10, 333, 340, 486, 581}, {458, 470, 477, 485}},
      {"raised value 1, with /D", 3, {"/D "}, {10, 333, 458, 486, 581}, {334, 340, 390}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, 6, 3);
    const fs::path cuts = board.root.path / "cuts.log";
    std::vector<std::size_t> offsets;
    const std::size_t start = static_cast<std::size_t>(c.record - 1) * kRecord;
    for (const std::size_t at : c.kept) offsets.push_back(start + at);
    for (const std::size_t at : c.reverted) offsets.push_back(start + at);
    const ProgramRun run =
        RunFaprobe(board.bbs, c.arguments, "/dev/zero",
                   FaultEnvironment(board, {"FAULT_SHIM_WRITE_AT=" + std::to_string(c.record),
                                            "FAULT_SHIM_WRITE_MODE=poke",
                                            "FAULT_SHIM_POKE=" + PokeText(offsets, "A5"),
                                            "FAULT_SHIM_CUT_LOG=" + cuts.string()}));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string after = ReadFile(MainDatabase(board));
    ASSERT_EQ(after.size(), board.mainBefore.size());
    for (const std::size_t at : c.kept) {
      EXPECT_EQ(static_cast<unsigned char>(after[start + at]), 0xA5) << "byte " << at;
    }
    for (const std::size_t at : c.reverted) {
      EXPECT_NE(static_cast<unsigned char>(after[start + at]), 0xA5) << "byte " << at;
    }
    if (c.arguments.empty()) {
      // Every other byte is what the rules make of the record.
      std::string expected = board.mainUpdated;
      for (const std::size_t at : c.kept) expected[start + at] = '\xA5';
      EXPECT_EQ(FirstDifference(after, expected), "");
    }
    EXPECT_EQ(CutsOfBoardFiles(cuts), "");
  }
}

// The write-back reads its record again just before it writes: a change
// that the board makes while the scan looks the file up is kept even where
// it lies inside the span (the size, without /S), and a record that the
// board gives another file name meanwhile is left as the board wrote it,
// with a warning, since the lookup was of the name before.
TEST(LiveBoardTest, AChangeDuringTheLookupIsKeptAndARenamedRecordLeftAlone) {
  struct Case {
    const char* name;
    std::size_t offset;  // in record 1, which names A.TXT
    std::string_view hex;
    bool renamed;
  };
  const std::vector<Case> cases = {
      {"the size, inside the span", 378, "07000000", false},
      {"the counters before the stamp", 100, "0102030405", false},
      {"the file name", 382, "5A2E545854", true},  // "Z.TXT"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, 4, 3);
    const ProgramRun run = RunFaprobe(
        board.bbs, {"--strict"}, "/dev/zero",
        FaultEnvironment(board, {"FAPROBE_LOOKAHEAD=0", "FAULT_SHIM_POKE_AFTER_STAT=A.TXT",
                                 "FAULT_SHIM_POKE_FILE=" + MainDatabase(board).string(),
                                 "FAULT_SHIM_POKE=" + PokeText({c.offset}, c.hex)}));
    std::string poked = board.mainBefore;
    for (std::size_t i = 0; i < c.hex.size() / 2; ++i) {
      poked[c.offset + i] =
          static_cast<char>(std::stoi(std::string(c.hex.substr(2 * i, 2)), nullptr, 16));
    }
    std::string expected = UpdatedByRules(poked);
    if (c.renamed) expected.replace(0, kRecord, poked, 0, kRecord);
    EXPECT_EQ(FirstDifference(ReadFile(MainDatabase(board)), expected), "");
    const std::string warning =
        "faprobe: warning: area A (Main area): record 1 of C:\\BBS\\DATA\\MAIN    .dat was "
        "checked as A.TXT, and another program gave it the name Z.TXT meanwhile; it is left as "
        "that program wrote it\n";
    EXPECT_EQ(run.errors.find(warning) != std::string::npos, c.renamed) << run.errors;
    EXPECT_EQ(run.exitCode, 1);  // files are missing in every case
  }
}

// Each area database is flushed to the disk once, when its area ends,
// however it ends: after its last record, at ESC, at an error report. A
// dry run writes nothing and flushes nothing.
TEST(LiveBoardTest, EachDatabaseIsFlushedOnceWhenItsAreaEnds) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    std::vector<std::string> faults;
    std::string flushed;  // the databases flushed, in order
  };
  const std::vector<Case> cases = {
      {"a completed run", {}, std::string(100, 'x'), {}, "MAIN.DAT SECOND.DAT "},
      {"ESC in the first area", {}, "xxxx\x1b", {}, "MAIN.DAT "},
      {"a full disk",
       {},
       std::string(100, 'x'),
       {"FAULT_SHIM_WRITE_AT=3", "FAULT_SHIM_WRITE_MODE=full"},
       "MAIN.DAT "},
      {"a dry run", {"--dry-run"}, std::string(100, 'x'), {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, 6, 3);
    const fs::path syncs = board.root.path / "syncs.log";
    const fs::path input = board.root.path / "input";
    WriteFile(input, c.input);
    std::vector<std::string> faults = c.faults;
    faults.push_back("FAULT_SHIM_SYNC_LOG=" + syncs.string());
    (void)RunFaprobe(board.bbs, c.arguments, input, FaultEnvironment(board, faults));
    std::string flushed;
    if (fs::exists(syncs)) {
      const std::string lines = ReadFile(syncs);
      for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        flushed += line.substr(line.rfind('/') + 1) + " ";
        EXPECT_TRUE(line.starts_with("fdatasync ")) << line;
        at = end + 1;
      }
    }
    EXPECT_EQ(flushed, c.flushed);
  }
}

}  // namespace
}  // namespace faprobe::test
