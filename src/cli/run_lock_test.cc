// The board's lock on a host in memory: how taking it ends when the lock
// is free, when another run holds it, when a terminating signal comes
// while the run waits for it, and when the host cannot lock the file.
// Runs alike on every host, without a wait.
#include "cli/run_lock.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/environment.h"
#include "host/host_error.h"
#include "host/signal_notes.h"
#include "host/signals.h"
#include "support/fake_host.h"
#include "support/host_tree.h"
#include "texts/ending_notice.h"

namespace faprobe {
namespace {

using test::FakeHost;
using test::HostCall;

constexpr int64_t kOtherRun = 4242;

TEST(RunLockTest, TakingTheLockEndsByWhatTheHostAnswers) {
  // DBGROUP.CFG lies in the working directory, as the run finds it; drive
  // Q is that directory, so it is found alike on every host.
  std::string workingDirectory;
  ASSERT_TRUE(ReadWorkingDirectory(workingDirectory));
  const test::ScopedEnvironment drive("FAPROBE_DRIVE_Q", workingDirectory);
  const std::string groups = workingDirectory + "/DBGROUP.CFG";
  const struct {
    const char* name;
    int64_t waitSeconds;
    std::function<void(FakeHost&)> set;
    std::optional<int> exitCode;
    bool taken;        // the run goes on holding the lock
    std::string line;  // on standard error, or noted for the run
  } cases[] = {
      {"the lock is free", 0, [](FakeHost&) {}, std::nullopt, true, ""},
      {"DBGROUP.CFG is gone when it is opened", 0,
       [&](FakeHost& h) { h.Fail(HostCall::kOpenFile, groups, kHostNoSuchEntry); }, std::nullopt,
       false, ""},
      {"DBGROUP.CFG is no regular file", 0, [&](FakeHost& h) { h.AddDirectory(groups); },
       std::nullopt, false, ""},
      {"another run holds it", 0, [&](FakeHost& h) { h.HoldBoardLock(groups, kOtherRun); },
       kExitBoardInUse, false, BoardInUseNotice(kOtherRun, groups, 0)},
      {"a signal comes while the run waits", 60,
       [&](FakeHost& h) {
         h.HoldBoardLock(groups, kOtherRun);
         h.After(HostCall::kTryBoardLock, groups,
                 [](FakeHost&) { signal_notes::pending = kTerminateSignal; });
       },
       128 + kTerminateSignal, false, LockWaitSignalNotice(kTerminateSignal, kOtherRun, groups)},
      {"the host cannot lock the file", 0,
       [&](FakeHost& h) { h.Fail(HostCall::kTryBoardLock, groups, kHostIoError); }, std::nullopt,
       false, LockNotTakenNotice(groups, kHostIoError)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.AddFile(groups, {});
    c.set(host);
    std::vector<std::string> noted;
    NoticeSink notices;
    notices.outlet.write = [&noted](const std::string& line) { noted.push_back(line); };
    RunLock lock;
    testing::internal::CaptureStderr();
    const std::optional<int> ended = TakeRunLock(host, c.waitSeconds, lock, notices);
    std::string line = testing::internal::GetCapturedStderr();
    signal_notes::pending = 0;
    for (const std::string& kept : noted) line += kept;
    for (const std::string& kept : notices.held) line += kept;
    EXPECT_EQ(ended, c.exitCode);
    EXPECT_EQ(line, c.line);
    if (c.exitCode.has_value()) continue;  // the run ends here
    // The run goes on, with the lock or without it: another run that tries
    // for it now finds it taken only in the first case.
    EXPECT_EQ(lock.file.isOpen(), c.taken);
    const HostResult<FileHandle> other = host.OpenFile(groups, FileAccess::kRead);
    const HostResult<bool> otherTook = host.TryBoardLock(other.value());
    ASSERT_TRUE(otherTook.ok());
    EXPECT_EQ(otherTook.value(), !c.taken);
  }
}

}  // namespace
}  // namespace faprobe
