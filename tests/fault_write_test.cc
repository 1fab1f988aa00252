// Failing writes and opens of the area databases, injected by the fault
// shim: a full disk, short writes, a read-only database and a data
// directory that vanishes. Each run ends with its report (or runs to its
// end), and every record is either as it was or what the rules make of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/fault_board.h"
#include "support/pty_run.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

constexpr int kMainRecords = 6;
constexpr int kSecondRecords = 3;

ProgramRun RunWithFaults(const FaultBoard& board, const std::vector<std::string>& faults,
                         const std::string& logPath = {}) {
  std::vector<std::string> all = faults;
  if (!logPath.empty()) all.push_back("FAULT_SHIM_LOG=" + logPath);
  const fs::path input = board.root.path / "input";
  WriteFile(input, NoEscapeKeys());
  return RunFaprobe(board.bbs, {}, input, FaultEnvironment(board, all));
}

// Each database holds `updated` leading records as the rules make them,
// the rest as they were.
void ExpectLeadingUpdated(const FaultBoard& board, long mainUpdated, long secondUpdated) {
  EXPECT_EQ(CheckDatabaseAgainst(board.mainBefore, board.mainUpdated, ReadFile(MainDatabase(board)),
                                 mainUpdated),
            "");
  EXPECT_EQ(CheckDatabaseAgainst(board.secondBefore, board.secondUpdated,
                                 ReadFile(SecondDatabase(board)), secondUpdated),
            "");
}

// The same faults in a run on a terminal, from the databases as they were:
// `reportKey` answers the report's wait for a key, when there is one.
PtyRun RunOnTerminalWithFaults(FaultBoard& board, const std::vector<std::string>& faults,
                               const std::string& reportKey) {
  WriteFile(MainDatabase(board), board.mainBefore);
  WriteFile(SecondDatabase(board), board.secondBefore);
  PtyScript script;
  if (!reportKey.empty()) {
    script.keyAfter = "Hit any key to return to system";
    script.key = reportKey;
  }
  return RunOnPty(board.bbs, {}, FaultEnvironment(board, faults), script);
}

struct FaultCase {
  const char* name;
  std::vector<std::string> faults;
  int exitCode;
  const char* message;  // the report the run ends with; none: the run goes to its end
  long mainUpdated;     // leading records of MAIN.DAT updated, the rest as they were
  long secondUpdated;
  std::string head;  // what the output shows first, where the case says
};

// A failed write or open ends the run with its report; a short write is
// finished and the run goes to its end. Either way every record is whole,
// and on a terminal the report waits for a key and the terminal is given
// back as it was.
TEST(FaultWriteTest, AFailedWriteOrOpenEndsWithItsReportAndAShortWriteIsFinished) {
  const std::vector<FaultCase> cases = {
      {"full disk at the third write",
       {"FAULT_SHIM_WRITE_AT=3", "FAULT_SHIM_WRITE_MODE=full"},
       255,
       "Disk full",
       2,
       0,
       ""},
      {"full disk at the first write of the second area",
       {"FAULT_SHIM_WRITE_AT=7", "FAULT_SHIM_WRITE_MODE=full"},
       255,
       "Disk full",
       kMainRecords,
       0,
       ""},
      // The first record is shown, then its write-back fails.
      {"a read-only database",
       {"FAULT_SHIM_READ_ONLY=1"},
       255,
       "Path/File access error",
       0,
       0,
       RunStart("AB") + WorkingLine("Main area") + FoundLine("C:\\FILES\\A.TXT", std::nullopt, "") +
           ErrorReportStart("Path/File access error")},
      {"a short write",
       {"FAULT_SHIM_WRITE_AT=3", "FAULT_SHIM_WRITE_MODE=short", "FAULT_SHIM_SHORT_BYTES=100"},
       0,
       nullptr,
       kMainRecords,
       kSecondRecords,
       ""},
      {"a one-byte write",
       {"FAULT_SHIM_WRITE_AT=1", "FAULT_SHIM_WRITE_MODE=short", "FAULT_SHIM_SHORT_BYTES=1"},
       0,
       nullptr,
       kMainRecords,
       kSecondRecords,
       ""},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, kMainRecords, kSecondRecords);
    const ProgramRun run = RunWithFaults(board, c.faults);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.message != nullptr) {
      EXPECT_TRUE(EndsWithErrorReport(run.output, c.message)) << run.output;
    } else {
      EXPECT_NE(run.output.find("FAPROBE ran to completion"), std::string::npos) << run.output;
    }
    if (!c.head.empty()) {
      EXPECT_EQ(run.output.substr(0, c.head.size()), c.head);
    }
    ExpectLeadingUpdated(board, c.mainUpdated, c.secondUpdated);

    const PtyRun onTerminal = RunOnTerminalWithFaults(board, c.faults, c.message ? "k" : "");
    EXPECT_EQ(onTerminal.exitCode, c.exitCode);
    EXPECT_TRUE(onTerminal.modesGivenBack);
    EXPECT_TRUE(onTerminal.cursorShown);
    ExpectLeadingUpdated(board, c.mainUpdated, c.secondUpdated);
  }
}

TEST(FaultWriteTest, ShortWriteOnAFullDiskLeavesTheRecordAsItWas) {
  // The disk fills up within the write-back of record 3 (the 84 bytes from
  // its missing flag to its blanked text's end, its raised value being 1):
  // its first 50 bytes are stored, the rest cannot be. Those 50 bytes are
  // put back as they were read
  // (an overwrite in place needs no new space), so record 3 is not left
  // half new and half old, and the run ends with "Disk full".
  FaultBoard board;
  MakeFaultBoard(board, kMainRecords, kSecondRecords);
  const std::string log = (board.root.path / "writes.log").string();
  const ProgramRun run = RunWithFaults(
      board,
      {"FAULT_SHIM_WRITE_AT=3", "FAULT_SHIM_WRITE_MODE=short-full", "FAULT_SHIM_SHORT_BYTES=50"},
      log);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(EndsWithErrorReport(run.output, "Disk full")) << run.output;
  const std::string after = ReadFile(MainDatabase(board));
  ASSERT_EQ(after.size(), board.mainBefore.size());
  EXPECT_EQ(FirstDifference(after.substr(0, 2 * kFileRecordBytes),
                            board.mainUpdated.substr(0, 2 * kFileRecordBytes)),
            "");
  EXPECT_EQ(FirstDifference(after.substr(2 * kFileRecordBytes),
                            board.mainBefore.substr(2 * kFileRecordBytes)),
            "");
  EXPECT_EQ(FirstDifference(ReadFile(SecondDatabase(board)), board.secondBefore), "");
  // The third write is cut short, its rest refused, then its stored part
  // written back as it was.
  EXPECT_EQ(ReadFile(log), "112 374\n112 956\n84 1538\n34 1588\n50 1538\n");
}

TEST(FaultWriteTest, ShortWritesAreFinishedWithOneMoreWriteOfTheRest) {
  FaultBoard board;
  MakeFaultBoard(board, 2, 1);
  const std::string log = (board.root.path / "writes.log").string();
  const ProgramRun run = RunWithFaults(
      board, {"FAULT_SHIM_WRITE_AT=2", "FAULT_SHIM_WRITE_MODE=short", "FAULT_SHIM_SHORT_BYTES=100"},
      log);
  EXPECT_EQ(run.exitCode, 0);
  // Each write-back is the span the rules change: bytes 374 to 485 of
  // records whose raised value was below 1.
  EXPECT_EQ(ReadFile(log), "112 374\n112 956\n12 1056\n112 374\n");
  EXPECT_EQ(FirstDifference(ReadFile(MainDatabase(board)), board.mainUpdated), "");
  EXPECT_EQ(FirstDifference(ReadFile(SecondDatabase(board)), board.secondUpdated), "");
}

TEST(FaultWriteTest, DataDirectoryThatVanishesEndsTheRunAtTheNextOpen) {
  // At the third write the data directory is moved away: the open database
  // is still written to where it went, and the next area's open finds no
  // directory.
  FaultBoard board;
  MakeFaultBoard(board, kMainRecords, kSecondRecords);
  const fs::path gone = board.root.path / "gone";
  const ProgramRun run =
      RunWithFaults(board, {"FAULT_SHIM_WRITE_AT=3", "FAULT_SHIM_WRITE_MODE=vanish",
                            "FAULT_SHIM_VANISH_TO=" + gone.string()});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(EndsWithErrorReport(run.output, "Path not found")) << run.output;
  EXPECT_NE(run.output.find(WorkingLine("Second area") + ErrorReportStart("Path not found")),
            std::string::npos);
  EXPECT_FALSE(fs::exists(board.bbs / "DATA"));
  EXPECT_EQ(FirstDifference(ReadFile(gone / "MAIN.DAT"), board.mainUpdated), "");
  EXPECT_EQ(FirstDifference(ReadFile(gone / "SECOND.DAT"), board.secondBefore), "");
}

}  // namespace
}  // namespace faprobe::test
