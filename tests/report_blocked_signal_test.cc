// A report to a FIFO whose reader stops reading: a terminating signal
// still ends the run with its usual end and exit status 128 + the signal,
// the report holds whole rows only, and every record is whole. The reader
// never reads again before the end, so a run that waited for it would
// never end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_records.h"
#include "support/process_wait.h"
#include "support/pty_run.h"

namespace faprobe::test {
namespace {

constexpr int kRecords = 20000;
// Everything the FIFO holds now, without waiting.
std::string ReadWhatIsThere(int fd) {
  std::string all;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    all.append(buffer, static_cast<std::size_t>(got));
  }
  return all;
}

TEST(ReportBlockedSignalTest, SignalEndsTheRunWhileAReportWriteBlocks) {
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    Board board;
    const std::string before = MakeBigAreaBoard(board, kRecords, NumberedFileName);
    const fs::path fifo = board.bbs / "report.csv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader that never reads: open before the run, so the run's open
    // finds it there.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    SpawnedRun spawned =
        SpawnFaprobe(board.bbs, {"--report=report.csv"}, "/dev/zero", BoardEnvironment(board));
    // Standard output is read all along: only the report blocks.
    std::thread drain([&spawned] {
      char buffer[65536];
      while (read(spawned.outputFd, buffer, sizeof buffer) > 0) {
      }
    });
    const bool blocked = WaitUntilBlockedInWrite(spawned.pid, 20);
    EXPECT_TRUE(blocked);
    ASSERT_EQ(kill(spawned.pid, signalNumber), 0);
    double signalToExitMs = -1;
    const int exitCode = WaitForEnd(spawned.pid, 20, signalToExitMs);
    drain.join();
    close(spawned.outputFd);
    EXPECT_EQ(exitCode, 128 + signalNumber);
    RecordProperty("signal " + std::to_string(signalNumber) + " ms",
                   std::to_string(signalToExitMs));
    std::printf("signal %d: %.1f ms from the signal to the end\n", signalNumber, signalToExitMs);

    // What the FIFO holds is whole rows, in order from the first record.
    const std::string report = ReadWhatIsThere(reader);
    close(reader);
    ASSERT_TRUE(report.starts_with(kReportHeader)) << report.substr(0, 200);
    EXPECT_TRUE(report.ends_with("\r\n")) << report.substr(report.size() - 200);
    std::size_t rows = 0;
    for (std::size_t at = kReportHeader.size(); at < report.size(); ++rows) {
      const std::size_t end = report.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      const std::string expected = "A,Big area," + std::to_string(rows + 1) + ",C:\\COMMON\\" +
                                   NumberedFileName(static_cast<int>(rows)) +
                                   ",missing,,,,no such file," +
                                   AsReadCells(before, static_cast<int>(rows) + 1) + ",";
      ASSERT_EQ(report.substr(at, end - at), expected);
      at = end + 2;
    }
    EXPECT_GE(rows, 1u);
    EXPECT_LT(rows, static_cast<std::size_t>(kRecords));

    // Every record is whole: written back by the rules, or as it was.
    const std::string after = ReadFile(board.bbs / "DATA" / "BIG.DAT");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t n = 0; n < static_cast<std::size_t>(kRecords); ++n) {
      const std::string was = before.substr(n * 582, 582);
      const std::string now = after.substr(n * 582, 582);
      ASSERT_TRUE(now == was || now == AfterMissing(was)) << "record " << n + 1;
    }
  }
}

}  // namespace
}  // namespace faprobe::test
