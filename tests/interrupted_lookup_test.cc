// A signal that comes while the scan's own lookup waits on a share that
// honours interrupts: the host call fails with EINTR (made so by the fault
// shim, which sends the signal and fails the stat). The run ends by the
// signal at its next safe point, as a signal anywhere else ends it, never
// through the error report.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/fault_board.h"
#include "support/pty_run.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

constexpr int kMainRecords = 6;
constexpr int kSecondRecords = 3;

TEST(InterruptedLookupTest, ASignalThatInterruptsTheLookupEndsTheRunByTheSignal) {
  const struct {
    const char* name;
    const char* interrupted;  // the last name of the path whose stat fails with EINTR
    int at;                   // which of its stats, from 1
    int signalNumber;
    long shown;          // records shown and written: those up to the interrupted one
    const char* onDisk;  // the name A.TXT has on disk
  } cases[] = {
      // Records 0, 2 and 4 of MAIN.DAT name A.TXT, on disk; 1, 3 and 5 B.TXT,
      // which is not: only the first of them is stat'ed, the listing of the
      // directory answers for the rest.
      {"the first present file", "A.TXT", 1, SIGTERM, 1, "A.TXT"},
      {"a later present file", "A.TXT", 3, SIGINT, 5, "A.TXT"},
      {"the first missing file", "B.TXT", 1, SIGHUP, 2, "A.TXT"},
      {"the directory of the files", "FILES", 1, SIGTERM, 1, "A.TXT"},
      // In another letter case the file is found by the directory's
      // listing, and stat'ed through the directory's descriptor.
      {"a file found in another letter case", "a.txt", 1, SIGINT, 1, "a.txt"},
      {"a later file found in another letter case", "a.txt", 2, SIGTERM, 3, "a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultBoard board;
    MakeFaultBoard(board, kMainRecords, kSecondRecords);
    fs::rename(board.driveC / "FILES" / "A.TXT", board.driveC / "FILES" / c.onDisk);
    const fs::path input = board.root.path / "input";
    WriteFile(input, std::string(256, 'x'));
    const ProgramRun run = RunFaprobe(
        board.bbs, {}, input,
        FaultEnvironment(board, {std::string("FAULT_SHIM_INTERRUPT_STAT=") + c.interrupted,
                                 "FAULT_SHIM_INTERRUPT_AT=" + std::to_string(c.at),
                                 "FAULT_SHIM_INTERRUPT_SIGNAL=" + std::to_string(c.signalNumber),
                                 "FAPROBE_LOOKAHEAD=0"}));
    EXPECT_EQ(run.termSignal, 0);
    EXPECT_EQ(run.exitCode, 128 + c.signalNumber) << run.output;
    EXPECT_EQ(run.output.find("error"), std::string::npos) << run.output;
    // The interrupted record is looked up again and finished; the records
    // shown are written, the rest of both areas as they were.
    EXPECT_EQ(static_cast<long>(CountOf(run.output, "C:\\FILES\\")), c.shown);
    EXPECT_EQ(CheckDatabaseAgainst(board.mainBefore, board.mainUpdated,
                                   ReadFile(MainDatabase(board)), c.shown),
              "");
    EXPECT_TRUE(ReadFile(SecondDatabase(board)) == board.secondBefore);
  }
}

}  // namespace
}  // namespace faprobe::test
