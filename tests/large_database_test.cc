// An area database of more than 2 GiB: every whole record is processed,
// to the last, and the shown counters keep their 32-bit figures. The
// database is sparse, and the fault shim drops the writes of the records
// well below 2 GiB, so the file stays sparse and the run costs little disk;
// the records from just below 2 GiB to the end are written for real and
// checked byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/expected_records.h"
#include "support/fault_board.h"
#include "support/record_check.h"

namespace faprobe::test {
namespace {

constexpr int64_t kRecords = 3'700'000;  // 2,153,400,000 bytes
constexpr int64_t kTwoGiB = int64_t{1} << 31;
// Records that end at or before this offset are not stored by the shim.
constexpr int64_t kStoredFrom = kTwoGiB - 10 * 582;

// Reads the pipe to its end, keeping only its last `keep` bytes, then waits.
ProgramRun DrainKeepingTail(SpawnedRun& run, std::size_t keep) {
  ProgramRun result;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(run.outputFd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer.data(), static_cast<std::size_t>(got));
    if (result.output.size() > 2 * keep) result.output.erase(0, result.output.size() - keep);
  }
  close(run.outputFd);
  int status = 0;
  waitpid(run.pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
  return result;
}

TEST(LargeDatabaseTest, EveryWholeRecordPastTwoGibibytesIsProcessed) {
  Board board;
  MakeBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", GroupRecordBytes('F', 'A'));
  WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
  WriteFile(board.bbs / "DATABASE.CFG",
            Joined({DatabaseRecordBytes("BIG", "C:\\FILES", "Big area", 'A'),
                    DatabaseRecordBytes("LAST", "C:\\FILES", "Never visited", 'A')}));
  PutFile(board.driveC / "FILES" / "A.TXT", "present", 0);

  // Every record is zeros (a name of NUL bytes: missing) except these.
  struct Placed {
    int64_t number;  // from 1
    bool found;
    std::string before;
  };
  std::vector<Placed> placed = {
      {kTwoGiB / 582, true, {}},       // the last record that ends below 2 GiB
      {kTwoGiB / 582 + 1, false, {}},  // the one across 2 GiB
      {kTwoGiB / 582 + 2, true, {}},   // the first one wholly past it
      {kRecords - 1, false, {}},      {kRecords, true, {}},  // the last record
  };
  const fs::path database = board.bbs / "DATA" / "BIG.DAT";
  WriteFile(database, "");
  ASSERT_EQ(truncate(database.c_str(), static_cast<off_t>(kRecords * 582)), 0);
  {
    const int fd = open(database.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    for (Placed& p : placed) {
      p.before = FileRecordBytes(p.found ? "A.TXT" : "B.TXT", 0, static_cast<int>(p.number));
      ASSERT_EQ(pwrite(fd, p.before.data(), 582, static_cast<off_t>((p.number - 1) * 582)), 582);
    }
    close(fd);
  }

  SpawnedRun spawned = SpawnFaprobe(
      board.bbs, {}, "/dev/zero",
      FaultEnvironment(board, {"FAULT_SHIM_DISCARD_BELOW=" + std::to_string(kStoredFrom)}));
  const ProgramRun run = DrainKeepingTail(spawned, 4096);
  EXPECT_EQ(run.termSignal, 0);
  EXPECT_EQ(run.exitCode, 0);

  // The counters shown keep their 32-bit figures; 3,700,000 does not fit
  // the five places and is written with its "%" sign.
  const int32_t found = 3;
  const std::string summary =
      Summary(1, static_cast<int32_t>(kRecords), found, static_cast<int32_t>(kRecords - found));
  // A run this long takes more than the second that WithElapsedMasked
  // allows; its elapsed figure is masked here whatever it is.
  std::string tail = run.output;
  const std::size_t elapsed = tail.rfind("Elapsed Time ");
  ASSERT_NE(elapsed, std::string::npos);
  tail.replace(elapsed + 13, 5, "?????");
  ASSERT_GE(tail.size(), summary.size());
  EXPECT_EQ(tail.substr(tail.size() - summary.size()), summary);
  EXPECT_NE(summary.find("Processed    %3700000 files."), std::string::npos);

  // The database keeps its length, and every record stored from just
  // below 2 GiB to its end is updated.
  ASSERT_EQ(fs::file_size(database), static_cast<std::uintmax_t>(kRecords * 582));
  const int fd = open(database.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string record(582, '\0');
  const std::string zeros(582, '\0');
  const std::string zerosUpdated = AfterMissing(zeros);
  std::size_t placedAt = 0;
  for (int64_t n = kStoredFrom / 582 + 1; n <= kRecords; ++n) {
    ASSERT_EQ(pread(fd, record.data(), 582, static_cast<off_t>((n - 1) * 582)), 582);
    std::string expected = zerosUpdated;
    if (placedAt < placed.size() && placed[placedAt].number == n) {
      const Placed& p = placed[placedAt++];
      expected =
          p.found ? AfterFound(p.before, std::nullopt, std::nullopt) : AfterMissing(p.before);
    }
    if (record != expected) {
      ADD_FAILURE() << "record " << n << " is not updated";
      break;
    }
  }
  close(fd);
  EXPECT_EQ(placedAt, placed.size());
}

}  // namespace
}  // namespace faprobe::test
