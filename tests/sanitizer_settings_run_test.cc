// Whole runs start the program with an environment of their own; the
// sanitizer settings of the tests' process reach it all the same, ahead of
// the run's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/host_tree.h"

namespace faprobe::test {
namespace {

// The environment a running process was started with.
std::vector<std::string> EnvironmentOf(pid_t pid) {
  const std::string bytes = ReadFile("/proc/" + std::to_string(pid) + "/environ");
  std::vector<std::string> variables;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    variables.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  return variables;
}

TEST(SanitizerSettingsRunTest, TheTestsSettingsReachTheProgramAheadOfTheRunsOwn) {
  // The settings the CI script gives the tests.
  const ScopedEnvironment asan("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1");
  const ScopedEnvironment ubsan("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1");
  const ScopedEnvironment tsan("TSAN_OPTIONS", "halt_on_error=1");
  Board board;
  MakeBigAreaBoard(board, 20000);  // still running while the test looks at it
  std::vector<std::string> environment = BoardEnvironment(board);
  environment.emplace_back("ASAN_OPTIONS=verify_asan_link_order=0");

  SpawnedRun spawned = SpawnFaprobe(board.bbs, {}, "/dev/zero", environment);
  std::string output;
  // A line of the scan: the program itself runs, not the child before it.
  ASSERT_TRUE(ReadUntil(spawned, FoundLine("C:\\COMMON\\X.TXT", std::nullopt, ""), output));
  const std::vector<std::string> variables = EnvironmentOf(spawned.pid);
  kill(spawned.pid, SIGTERM);
  const ProgramRun run = DrainAndWait(spawned, output);
  EXPECT_EQ(run.exitCode, 128 + SIGTERM);

  for (const std::string& expected :
       {std::string("ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0"),
        std::string("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"),
        std::string("TSAN_OPTIONS=halt_on_error=1")}) {
    const std::string name = expected.substr(0, expected.find('=') + 1);
    const auto named = std::count_if(variables.begin(), variables.end(),
                                     [&](const std::string& v) { return v.starts_with(name); });
    EXPECT_EQ(named, 1) << name;
    EXPECT_NE(std::find(variables.begin(), variables.end(), expected), variables.end()) << expected;
  }
}

}  // namespace
}  // namespace faprobe::test
