// The lookups on a host in memory, whose calls fail where a test says:
// runs alike on every host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/error.h"
#include "dos/find_file.h"
#include "dos/host_file_system.h"
#include "host/environment.h"
#include "support/fake_host.h"
#include "support/raised_error.h"

namespace faprobe {
namespace {

using test::FakeHost;
using test::HostCall;

class FindFileHostTest : public testing::Test {
 protected:
  FindFileHostTest() {
    if (const char* was = std::getenv("FAPROBE_DRIVE_Q")) saved_ = was;
    SetEnvironmentValue("FAPROBE_DRIVE_Q", "/board");
    host_.AddFile("/board/FILES/a.txt", {1, 2, 3});
  }
  ~FindFileHostTest() override { SetEnvironmentValue("FAPROBE_DRIVE_Q", saved_); }

  std::optional<std::string> saved_;
  FakeHost host_;
};

// A file found in another letter case is stat'ed through its directory,
// listed just before. A stat that fails because the file is gone or may
// not be seen finds nothing; any other failure of the host ends the lookup
// with its error (a device I/O error), never taken for a missing file.
TEST_F(FindFileHostTest, AFailedStatThroughTheDirectoryIsAMissOnlyForAMissingFile) {
  const struct {
    const char* name;
    int hostError;  // of the stat through the directory, 0 none
    int16_t code;   // FindFile's answer
    int raised;     // the error it raises, 0 none
  } cases[] = {
      {"the stat works", 0, 0, 0},
      {"the file went since the listing", kHostNoSuchEntry, 2, 0},
      {"the file may not be seen", kHostAccessDenied, 2, 0},
      {"the device fails", kHostIoError, 0, kDeviceIoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost& host = host_;
    HostFileSystem files(host);  // a fresh one: nothing listed yet
    if (c.hostError != 0)
      host.Fail(HostCall::kStatusInDirectory, "/board/FILES/a.txt", c.hostError);
    const int statsThrough = host.Calls(HostCall::kStatusInDirectory, "/board/FILES/a.txt");
    FindResult result;
    int16_t code = -1;
    EXPECT_EQ(test::RaisedError([&] { code = FindFile(files, "Q:\\FILES\\A.TXT", 0, result); }),
              c.raised);
    if (c.raised == 0) {
      EXPECT_EQ(code, c.code);
    }
    if (c.code == 0 && c.raised == 0) {
      EXPECT_EQ(result.size, 3);
    }
    EXPECT_EQ(host.Calls(HostCall::kStatusInDirectory, "/board/FILES/a.txt") - statsThrough, 1);
    EXPECT_EQ(host.Calls(HostCall::kStatusOfPath, "/board/FILES/a.txt"), 0);
  }
}

// The directories a lookup holds open are closed by the host that opened
// them when the run's file system goes.
TEST_F(FindFileHostTest, TheDirectoriesHeldOpenAreClosedWithTheFileSystem) {
  {
    HostFileSystem files(host_);
    FindResult result;
    EXPECT_EQ(FindFile(files, "Q:\\FILES\\A.TXT", 0, result), 0);
    EXPECT_GT(host_.OpenHandles(), 0);
  }
  EXPECT_EQ(host_.OpenHandles(), 0);
}

}  // namespace
}  // namespace faprobe
