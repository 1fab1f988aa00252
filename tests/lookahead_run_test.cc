// Whole runs with the lookahead on slow storage: the cold-storage model of
// the benchmark is preloaded, so that every first lookup of a path waits
// and the workers have lookups in flight. Whichever way the run ends (its
// end, ESC, a signal, an error report), it writes the same bytes and leaves
// the same records as a run without the lookahead, and ends with no thread
// but its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lookahead/lookahead_pool.h"
#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

constexpr int kLookRecords = 600;
constexpr int kMoreRecords = 100;
// Enough records that the output fills the pipe that the signal test reads
// only at its own pace: the run is still busy when the signal comes.
constexpr int kBigLookRecords = 3000;

// `prefix`, then n in `width` digits with leading zeros, then `suffix`.
std::string Numbered(std::string_view prefix, int n, std::size_t width, std::string_view suffix) {
  std::string digits = std::to_string(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return std::string(prefix) + digits + std::string(suffix);
}

// Area A (C:\FILES): a third of its files spelt as the records spell them,
// a third in small letters on disk, a third missing. Area B (C:\MORE\SUB,
// "More/Sub" on disk): every other file there. Then the last record.
void MakeLookaheadBoard(Board& board, int lookRecords) {
  MakeBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A') + GroupRecordBytes('F', 'B'));
  WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  WriteFile(board.bbs / "DATABASE.CFG",
            DatabaseRecordBytes("LOOK", "C:\\FILES", "Looked ahead", 'A') +
                DatabaseRecordBytes("MORE", " C:\\MORE\\SUB\\ ", "More of them", 'B') +
                DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'A'));
  std::vector<std::string> look;
  for (int i = 1; i <= lookRecords; ++i) {
    const std::string name = Numbered("F", i, 4, ".ZIP");
    look.push_back(FileRecordBytes(name, i, i));
    if (i % 3 == 0)
      PutFile(board.driveC / "FILES" / name, std::string(static_cast<std::size_t>(i), 'x'),
              400000000 + i);
    if (i % 3 == 1)
      PutFile(board.driveC / "FILES" / Numbered("f", i, 4, ".zip"), "y", 500000000 + i);
  }
  WriteFile(board.bbs / "DATA" / "LOOK.DAT", Joined(look));
  std::vector<std::string> more;
  for (int i = 1; i <= kMoreRecords; ++i) {
    const std::string name = Numbered("G", i, 3, ".ARJ");
    more.push_back(FileRecordBytes(" " + name, i, 1000 + i));
    if (i % 2 == 0) PutFile(board.driveC / "More" / "Sub" / name, "z", 600000000 + i);
  }
  WriteFile(board.bbs / "DATA" / "MORE.DAT", Joined(more));
}

// What the cold-storage model saw of one run.
struct ColdLog {
  long fills = -1;
  long waits = -1;
  long inFlight = -1;  // the most lookups in flight at once
  int threads = -1;    // threads left as the process ended
  std::string names;   // the names of those but the one that ended it
  long inCall = -1;    // of those, the ones in a host call
  long hung = -1;      // fills of the hung name still in flight at the end
};

struct LookaheadRun {
  ProgramRun run;
  ColdLog cold;
  std::string look;  // LOOK.DAT after the run
  std::string more;  // MORE.DAT after the run
};

// The output without its elapsed-time line: a slow run may take a second
// more than a fast one.
std::string WithoutElapsedTime(std::string text) {
  const std::size_t line = text.find("Elapsed Time");
  if (line != std::string::npos) text.erase(line, text.find('\n', line) - line);
  return text;
}

class LookaheadRunTest : public ::testing::Test {
 protected:
  explicit LookaheadRunTest(int records = kLookRecords) : lookRecords(records) {}

  void SetUp() override {
#ifndef FAPROBE_COLD_STORAGE
    GTEST_SKIP() << "the cold-storage model comes with the benchmark, which is not built";
#endif
    MakeLookaheadBoard(board, lookRecords);
    lookBefore = ReadFile(board.bbs / "DATA" / "LOOK.DAT");
    moreBefore = ReadFile(board.bbs / "DATA" / "MORE.DAT");
  }

  std::vector<std::string> Environment(std::optional<int> workers,
                                       const std::vector<std::string>& faults = {},
                                       bool cold = true,
                                       const std::vector<std::string>& model = {}) {
    std::vector<std::string> environment = BoardEnvironment(board);
    if (!cold) {
      environment.push_back("FAPROBE_LOOKAHEAD=" + std::to_string(workers.value_or(0)));
      return environment;
    }
#ifdef FAPROBE_COLD_STORAGE
    std::string preload = std::string("LD_PRELOAD=") + FAPROBE_COLD_STORAGE;
    if (!faults.empty())
      preload = std::string("LD_PRELOAD=") + FAPROBE_FAULT_SHIM + ":" + FAPROBE_COLD_STORAGE;
#else
    const std::string preload;
#endif
    environment.push_back(preload);
    environment.emplace_back("ASAN_OPTIONS=verify_asan_link_order=0");
    environment.push_back("COLD_STORAGE_ROOT=" + board.root.path.string());
    environment.emplace_back("COLD_STORAGE_DELAY_US=2000");
    environment.push_back("COLD_STORAGE_LOG=" + LogPath().string());
    if (workers) environment.push_back("FAPROBE_LOOKAHEAD=" + std::to_string(*workers));
    environment.insert(environment.end(), faults.begin(), faults.end());
    environment.insert(environment.end(), model.begin(), model.end());
    return environment;
  }

  fs::path LogPath() const { return board.root.path / "cold.log"; }

  // The databases back to their bytes before any run, and no log.
  void Restore() {
    WriteFile(board.bbs / "DATA" / "LOOK.DAT", lookBefore);
    WriteFile(board.bbs / "DATA" / "MORE.DAT", moreBefore);
    fs::remove(LogPath());
  }

  LookaheadRun Finish(ProgramRun run) {
    LookaheadRun result{std::move(run), {}, {}, {}};
    const std::string log = fs::exists(LogPath()) ? ReadFile(LogPath()) : "";
    char names[1024] = "";
    std::sscanf(log.c_str(),
                "fills %ld waits %ld inflight %ld threads %d names %1023s incall %ld hung %ld",
                &result.cold.fills, &result.cold.waits, &result.cold.inFlight, &result.cold.threads,
                names, &result.cold.inCall, &result.cold.hung);
    result.cold.names = names;
    result.look = ReadFile(board.bbs / "DATA" / "LOOK.DAT");
    result.more = ReadFile(board.bbs / "DATA" / "MORE.DAT");
    return result;
  }

  LookaheadRun Run(std::optional<int> workers, const std::string& input,
                   const std::vector<std::string>& faults = {},
                   const std::vector<std::string>& model = {}) {
    Restore();
    const fs::path inputPath = board.root.path / "keys";
    WriteFile(inputPath, input);
    return Finish(
        RunFaprobe(board.bbs, {"/S /D "}, inputPath, Environment(workers, faults, true, model)));
  }

  // A run with the lookahead on (the default number of workers) whose
  // workers were busy: on a machine busy with other work the pool may see
  // its lookups answered one at a time and keep them so, and such a run
  // shows nothing of an end with lookups in flight. It is run again then,
  // a few times at most; ExpectBusyAndJoined still fails a run that never
  // had them.
  LookaheadRun RunWithWorkersBusy(const std::string& input,
                                  const std::vector<std::string>& faults = {}) {
    LookaheadRun with = Run(std::nullopt, input, faults);
    for (int again = 1; again < kMostRuns && with.cold.inFlight < kBusy; ++again) {
      with = Run(std::nullopt, input, faults);
    }
    return with;
  }

  // Both runs wrote the same bytes and left the same records.
  static void ExpectSameRun(const LookaheadRun& with, const LookaheadRun& without) {
    EXPECT_EQ(with.run.exitCode, without.run.exitCode);
    EXPECT_EQ(WithoutElapsedTime(with.run.output), WithoutElapsedTime(without.run.output));
    // Compared whole, without printing the bytes of a database.
    EXPECT_TRUE(with.look == without.look) << "LOOK.DAT differs";
    EXPECT_TRUE(with.more == without.more) << "MORE.DAT differs";
  }

  // The lookahead had lookups in flight, and none of its workers was left
  // at the end. (A sanitized build may have a thread of its runtime.)
  static void ExpectBusyAndJoined(const LookaheadRun& with) {
    EXPECT_GE(with.cold.inFlight, kBusy) << "the workers were not busy";
    EXPECT_GE(with.cold.threads, 1);
    EXPECT_EQ(with.cold.names.find(LookaheadPool::kThreadName), std::string::npos)
        << "a worker outlived the run: " << with.cold.names;
  }

  // The lookups in flight at once that show the workers busy, and the runs
  // made at most to see them so.
  static constexpr long kBusy = 4;
  static constexpr int kMostRuns = 5;

  const int lookRecords;
  Board board;
  std::string lookBefore;
  std::string moreBefore;
};

// The run's end, ESC and an error report: with the workers busy, the run
// writes the same bytes and leaves the same records as without them, and
// no worker is left at its end.
TEST_F(LookaheadRunTest, EachEndingIsTheSameWithAndWithoutTheLookahead) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<std::string> faults;
    int exitCode;
    bool summary;        // the run ends with its summary
    const char* report;  // the error report that ends it, if one does
    // What this ending shows besides, if anything.
    std::function<void(const LookaheadRun& with, const LookaheadRun& without)> more;
  };
  const std::string allKeys(2 + kLookRecords + kMoreRecords, '\0');
  const Case cases[] = {
      {"the end of the run",
       allKeys,
       {},
       0,
       true,
       nullptr,
       [this](const LookaheadRun& with, const LookaheadRun&) {
         EXPECT_FALSE(with.look == lookBefore);
         EXPECT_FALSE(with.more == moreBefore);
       }},
      // One key poll for the area, then one per record: ESC comes at the
      // poll of record 250, whose lookup is never made.
      {"ESC at record 250",
       std::string(1 + 249, '\0') + "\x1b",
       {},
       0,
       false,
       nullptr,
       [this](const LookaheadRun& with, const LookaheadRun& without) {
         EXPECT_TRUE(with.look.substr(249 * 582) == lookBefore.substr(249 * 582));
         // The workers were ahead of the scan when it ended: they filled
         // paths that the scan never looked up.
         EXPECT_GT(with.cold.fills, without.cold.fills);
       }},
      {"a full disk at the 300th write",
       allKeys,
       {"FAULT_SHIM_WRITE_AT=300", "FAULT_SHIM_WRITE_MODE=full"},
       255,
       false,
       "Disk full",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LookaheadRun without = Run(0, c.keys, c.faults);
    const LookaheadRun with = RunWithWorkersBusy(c.keys, c.faults);
    ASSERT_EQ(without.run.exitCode, c.exitCode);
    EXPECT_EQ(without.run.output.find("Elapsed Time") != std::string::npos, c.summary);
    if (c.report != nullptr) {
      EXPECT_NE(without.run.output.find(c.report), std::string::npos);
    }
    ExpectSameRun(with, without);
    ExpectBusyAndJoined(with);
    // Without the lookahead every lookup waits in turn, and no thread is
    // made.
    EXPECT_EQ(without.cold.inFlight, 1);
    EXPECT_EQ(without.cold.names.find(LookaheadPool::kThreadName), std::string::npos);
    if (c.more) c.more(with, without);
  }
}

TEST_F(LookaheadRunTest, AWorkerStuckOnAFileAheadNeverHoldsUpTheEnd) {
  // F0300.ZIP is on a server that has stopped answering: its first lookup
  // waits 20 s. A signal comes as the scan looks up F0288.ZIP, twelve
  // records before it; with the lookahead on, only once a worker waits for
  // F0300.ZIP. The run ends there, as without the lookahead, and leaves the
  // worker in its call behind.
  const std::string keys(2 + kLookRecords + kMoreRecords, '\0');
  const std::vector<std::string> model = {"COLD_STORAGE_HANG=F0300.ZIP",
                                          "COLD_STORAGE_HANG_US=20000000",
                                          "COLD_STORAGE_SIGNAL_AT=F0288.ZIP"};
  std::vector<std::string> afterHang = model;
  afterHang.emplace_back("COLD_STORAGE_SIGNAL_AFTER_HANG=1");
  const LookaheadRun without = Run(0, keys, {}, model);
  const LookaheadRun with = Run(std::nullopt, keys, {}, afterHang);
  ASSERT_EQ(without.run.exitCode, 128 + SIGTERM);
  EXPECT_EQ(without.cold.hung, 0);
  ExpectSameRun(with, without);
  EXPECT_EQ(with.cold.hung, 1) << "the end waited for the worker's lookup";
  // The one worker left is the one in that lookup. (A sanitized build may
  // have a thread of its runtime.)
  std::size_t workersLeft = 0;
  for (std::size_t at = with.cold.names.find(LookaheadPool::kThreadName); at != std::string::npos;
       at = with.cold.names.find(LookaheadPool::kThreadName, at + 1)) {
    ++workersLeft;
  }
  EXPECT_EQ(workersLeft, 1u) << with.cold.names;
  EXPECT_EQ(with.cold.inCall, 1);
  EXPECT_EQ(with.run.output.find("F0300.ZIP"), std::string::npos);
}

class LookaheadSignalTest : public LookaheadRunTest {
 protected:
  LookaheadSignalTest() : LookaheadRunTest(kBigLookRecords) {}
};

TEST_F(LookaheadSignalTest, ASignalWithWorkersBusyEndsTheRunAtItsNextSafePoint) {
  // What a whole run without the lookahead, on storage that is not slow,
  // makes of the records.
  const std::string keys(2 + kBigLookRecords + kMoreRecords, '\0');
  WriteFile(board.root.path / "keys", keys);
  ASSERT_EQ(RunFaprobe(board.bbs, {"/S /D "}, board.root.path / "keys", Environment(0, {}, false))
                .exitCode,
            0);
  const std::string lookUpdated = ReadFile(board.bbs / "DATA" / "LOOK.DAT");
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    // Run again, as RunWithWorkersBusy does, when the workers were not busy.
    LookaheadRun with;
    for (int run = 0; run < kMostRuns && with.cold.inFlight < kBusy; ++run) {
      Restore();
      SpawnedRun spawned =
          SpawnFaprobe(board.bbs, {"/S /D "}, "/dev/zero", Environment(std::nullopt));
      std::string output;
      ASSERT_TRUE(ReadUntil(spawned, "F0100.ZIP", output));
      ASSERT_EQ(kill(spawned.pid, signalNumber), 0);
      with = Finish(DrainAndWait(spawned, output));
    }
    EXPECT_EQ(with.run.termSignal, 0);
    EXPECT_EQ(with.run.exitCode, 128 + signalNumber);
    EXPECT_EQ(with.run.output.find("Elapsed Time"), std::string::npos);
    ExpectBusyAndJoined(with);
    // The records written are the leading ones, each as a whole run
    // without the lookahead leaves it; the rest are as they were.
    const long written = LeadingUpdated(lookUpdated, with.look);
    EXPECT_GE(written, 99);
    EXPECT_LT(written, kBigLookRecords);
    EXPECT_EQ(CheckDatabaseAgainst(lookBefore, lookUpdated, with.look, written), "");
    EXPECT_TRUE(with.more == moreBefore);
  }
}

}  // namespace
}  // namespace faprobe::test
