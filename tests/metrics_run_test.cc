// Whole runs with --metrics=FILE: the run's figures in the Prometheus text
// format, read by a strict reader (and by promtool where it is installed),
// written at every end of the run through a temporary file renamed over
// FILE, and FILE refused by the report's rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/expected_output.h"
#include "support/prometheus_text.h"

namespace faprobe::test {
namespace {

void MakeMetricsBoard(AreaBoard& board) {
  board.Write({{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP", "GONE.ZIP"}},
               {'B', "MORE", "C:\\FILES\\MORE", "More", {"MORE.ZIP"}}});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  board.PutDriveCFile("FILES/UTILS/ORPHAN.ZIP", "left behind");
  board.PutDriveCFile("FILES/MORE/MORE.ZIP", "more");
}

MetricsRead ReadMetrics(const fs::path& path) {
  std::string error;
  const std::optional<MetricsRead> read = ReadMetricsText(ReadFile(path), error);
  EXPECT_TRUE(read.has_value()) << error << "\n" << ReadFile(path);
  return read.value_or(MetricsRead{});
}

// promtool, where the Prometheus package is installed, checks the file too.
void CheckWithPromtool(const fs::path& path) {
  if (std::system("command -v promtool >/dev/null 2>&1") != 0) return;
  const std::string command = "promtool check metrics <'" + path.string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(path);
}

// Nothing but the board's files and `kept` in the board's directory: no
// temporary file is left.
void ExpectNoTemporaryFile(const AreaBoard& board) {
  for (const auto& entry : fs::directory_iterator(board.bbs)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
  }
}

TEST(MetricsRunTest, TheFiguresOfTheRunAreaByAreaWithTheBoardsLabel) {
  AreaBoard board;
  MakeMetricsBoard(board);
  const int64_t before = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  const ProgramRun run =
      board.Run({"--metrics=faprobe.prom", "--audit=audit.csv", "--strict"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 1) << run.errors;  // a file missing, an orphan
  const fs::path file = board.bbs / "faprobe.prom";
  const std::string text = ReadFile(file);
  EXPECT_TRUE(text.starts_with("# faprobe metrics\n")) << text;
  const MetricsRead read = ReadMetrics(file);
  CheckWithPromtool(file);
  const std::string dir = board.bbs.string();
  for (const MetricSample& sample : read.samples) {
    EXPECT_EQ(sample.labels.at("board"), dir) << sample.name;
    EXPECT_EQ(read.types.at(sample.name), "gauge");
    EXPECT_TRUE(read.help.count(sample.name)) << sample.name;
  }
  struct Expected {
    std::string name;
    std::map<std::string, std::string> labels;
    double value;
  } expected[] = {
      {"faprobe_records", {{"area", "A"}, {"state", "found"}}, 1},
      {"faprobe_records", {{"area", "A"}, {"state", "missing"}}, 1},
      {"faprobe_records", {{"area", "A"}, {"state", "skipped"}}, 0},
      {"faprobe_records", {{"area", "B"}, {"state", "found"}}, 1},
      {"faprobe_changes", {{"area", "A"}, {"change", "back"}}, 1},
      {"faprobe_changes", {{"area", "A"}, {"change", "newly_missing"}}, 0},
      {"faprobe_changes", {{"area", "B"}, {"change", "size_differs"}}, 0},
      {"faprobe_found_bytes", {{"area", "A"}}, 4},
      {"faprobe_audit_findings", {{"kind", "orphan"}}, 1},
      {"faprobe_audit_findings", {{"kind", "duplicate"}}, 0},
      {"faprobe_audit_findings", {{"kind", "unmatchable"}}, 0},
      {"faprobe_audit_orphan_bytes", {}, 11},
      {"faprobe_run_exit_code", {{"ending", "completed"}}, 1},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(SampleValue(read, e.name, e.labels), e.value);
  }
  const double duration = SampleValue(read, "faprobe_run_duration_seconds", {});
  EXPECT_GE(duration, 0);
  EXPECT_LT(duration, 60);
  const double end = SampleValue(read, "faprobe_run_end_time_seconds", {});
  EXPECT_GE(end, static_cast<double>(before));
  EXPECT_LE(end, static_cast<double>(before + 60));
  ExpectNoTemporaryFile(board);
}

// ESC, a signal and an error end the run with the metrics of what was done
// and how it ended; a dry run writes them too, and says so.
TEST(MetricsRunTest, EveryEndingWritesTheMetricsWithItsExitCode) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    bool breakSysPaths;
    std::string ending;
    int exitCode;
  } cases[] = {
      {{"--strict"}, "xx\x1b", false, "escape", 3},
      {{}, std::string(64, 'x'), true, "error", 255},
      {{"--dry-run"}, std::string(64, 'x'), false, "completed", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    AreaBoard board;
    MakeMetricsBoard(board);
    if (c.breakSysPaths) WriteFile(board.bbs / "SYSPATHS.CFG", SysPathsRecordBytes("Q:\\DATA"));
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--metrics=m.prom");
    const ProgramRun run = board.Run(arguments, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    const MetricsRead read = ReadMetrics(board.bbs / "m.prom");
    EXPECT_EQ(SampleValue(read, "faprobe_run_exit_code", {{"ending", c.ending}}), c.exitCode);
    if (c.ending == "escape") {
      // One file was looked at before ESC.
      EXPECT_EQ(SampleValue(read, "faprobe_records", {{"area", "A"}, {"state", "found"}}), 1);
    }
    if (c.ending == "completed") {
      EXPECT_TRUE(run.errors.ends_with(
          "faprobe: dry run: no file was written or created but the metrics m.prom\n"))
          << run.errors;
    }
    ExpectNoTemporaryFile(board);
  }
}

// The report's rules: a link, a board file, another program's file, the
// file of another output; an earlier metrics file or an empty one is
// replaced.
TEST(MetricsRunTest, AFileThatMayNotBeReplacedIsRefusedAndAnEarlierOneIsReplaced) {
  struct Case {
    std::string what;
    std::string name;
    std::vector<std::string> more;
    std::string reason;  // empty: replaced
  } cases[] = {
      {"link",
       "link.prom",
       {},
       "it is a symbolic link, which is not followed (name the file it "
       "leads to)"},
      {"board file", "DATABASE.CFG", {}, "it is the board's DATABASE.CFG"},
      {"other data",
       "notes.txt",
       {},
       "it is not empty and does not begin with the line # faprobe "
       "metrics"},
      {"the report", "same.csv", {"--report=./same.csv"}, "it is another output of this run"},
      {"earlier metrics", "old.prom", {}, ""},
      {"empty", "empty.prom", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AreaBoard board;
    MakeMetricsBoard(board);
    WriteFile(board.bbs / "notes.txt", "my notes\n");
    WriteFile(board.bbs / "old.prom", "# faprobe metrics\nold 1\n");
    WriteFile(board.bbs / "empty.prom", "");
    fs::create_symlink("notes.txt", board.bbs / "link.prom");
    std::vector<std::string> arguments = c.more;
    arguments.push_back("--metrics=" + c.name);
    if (c.reason.empty()) {
      const ProgramRun run = board.Run(arguments, NoEscapeKeys());
      ExpectNoTemporaryFile(board);
      EXPECT_EQ(run.exitCode, 0) << run.errors;
      EXPECT_EQ(ReadFile(board.bbs / c.name).find("old 1"), std::string::npos);
      ReadMetrics(board.bbs / c.name);
      continue;
    }
    const ProgramRun run = board.RunRefused(arguments, 73);
    ExpectNoTemporaryFile(board);
    EXPECT_EQ(run.errors, "faprobe: cannot write the metrics " + c.name + ": " + c.reason +
                              "; nothing was read or written\n");
  }
}

// An empty area database passes the checks made before the run, but the
// run opens it: the metrics are then not written, and the database is left
// as it was, never replaced by the rename.
TEST(MetricsRunTest, AnAreaDatabaseNamedAsTheMetricsFileIsNeverReplaced) {
  AreaBoard board;
  const fs::path database = board.bbs / "DATA" / "EMPTY.DAT";
  board.Write({{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP"}},
               {'B', "EMPTY", "C:\\FILES\\EMPTY", "Nothing yet", {}}});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  WriteFile(database, "");
  struct stat before {};
  ASSERT_EQ(stat(database.c_str(), &before), 0);
  const ProgramRun run = board.Run({"--strict", "--metrics=DATA/EMPTY.DAT"}, NoEscapeKeys());
  ExpectNoTemporaryFile(board);
  struct stat after {};
  ASSERT_EQ(stat(database.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, 0);
  EXPECT_EQ(run.errors,
            "faprobe: cannot write the metrics DATA/EMPTY.DAT: it is the board's area database "
            "C:\\BBS\\DATA\\EMPTY   .dat; nothing was read or written\n");
  EXPECT_EQ(run.exitCode, 73);
}

}  // namespace
}  // namespace faprobe::test
