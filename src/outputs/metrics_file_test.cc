// The metrics file's refusals and its write on a host in memory, whose
// calls fail where a test says: runs alike on every host.
#include "outputs/metrics_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/environment.h"
#include "host/host_error.h"
#include "support/fake_host.h"

namespace faprobe {
namespace {

using test::FakeHost;
using test::HostCall;
using Bytes = std::vector<uint8_t>;

const std::string kPath = "/out/faprobe.prom";

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string Temporary() { return "/out/.faprobe.prom.tmp." + std::to_string(ProcessNumber()); }

FileIdentity IdentityOf(FakeHost& host, const std::string& path) {
  return host.StatusOfPath(path).value().identity;
}

// What stands at the metrics file's name before the run, and why it is
// refused (nothing when it is not). A refused name is left as it was and
// no temporary file is made.
TEST(MetricsFileTest, WhatStandsAtTheNameDecidesWhetherItIsReplaced) {
  const struct {
    const char* name;
    void (*make)(FakeHost&);
    const char* reason;  // ends the refusal's line; empty: not refused
  } cases[] = {
      {"nothing", [](FakeHost& host) { host.AddDirectory("/out"); }, ""},
      {"an empty file", [](FakeHost& host) { host.AddFile(kPath, {}); }, ""},
      {"an earlier metrics file",
       [](FakeHost& host) { host.AddFile(kPath, BytesOf("# faprobe metrics\nx 1\n")); }, ""},
      {"a symbolic link", [](FakeHost& host) { host.AddLink(kPath); },
       ": it is a symbolic link, which is not followed (name the file it leads to); nothing was "
       "read or written\n"},
      {"a directory", [](FakeHost& host) { host.AddDirectory(kPath); },
       ": it is not a regular file; nothing was read or written\n"},
      {"a file of something else",
       [](FakeHost& host) { host.AddFile(kPath, BytesOf("# faprobe metric\n")); },
       ": it is not empty and does not begin with the line # faprobe metrics; nothing was read "
       "or written\n"},
      {"a file that may not be read",
       [](FakeHost& host) {
         host.AddFile(kPath, BytesOf("x"));
         host.RefuseReading(kPath);
       },
       nullptr},  // the host's words for the refusal
      {"a name whose status fails",
       [](FakeHost& host) {
         host.AddFile(kPath, {});
         host.Fail(HostCall::kStatusOfLink, kPath, kHostIoError);
       },
       nullptr},
      {"a directory where no file may be made",
       [](FakeHost& host) {
         host.AddDirectory("/out");
         host.Fail(HostCall::kCreateNewFile, Temporary(), kHostAccessDenied);
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    c.make(host);
    const Bytes before = host.Bytes(kPath);
    MetricsFile metrics(host);
    const std::string line = metrics.Open(kPath, {});
    if (c.reason != nullptr && *c.reason == '\0') {
      EXPECT_EQ(line, "");
      EXPECT_TRUE(metrics.IsOpen());
      EXPECT_TRUE(host.Exists(Temporary()));
      continue;
    }
    EXPECT_TRUE(line.starts_with("faprobe: cannot write the metrics /out/faprobe.prom: ")) << line;
    if (c.reason != nullptr) {
      EXPECT_TRUE(line.ends_with(c.reason)) << line;
    } else {
      EXPECT_TRUE(line.ends_with("; nothing was read or written\n")) << line;
    }
    EXPECT_FALSE(metrics.IsOpen());
    EXPECT_FALSE(host.Exists(Temporary()));
    EXPECT_EQ(host.Bytes(kPath), before);
  }
  // The words of the host's refusals are its own.
  FakeHost host;
  host.AddFile(kPath, BytesOf("x"));
  host.RefuseReading(kPath);
  MetricsFile metrics(host);
  EXPECT_NE(
      metrics.Open(kPath, {}).find("it is not empty and cannot be read to see what it holds: " +
                                   HostErrorText(kHostAccessDenied)),
      std::string::npos);
}

// Another output of the run, and an area database the run opened (empty,
// so the checks before the run let it pass), are never replaced.
TEST(MetricsFileTest, AnOutputOfTheRunOrAnAreaDatabaseIsNeverReplaced) {
  {
    FakeHost host;
    host.AddFile(kPath, {});
    CsvOutputFile report;
    report.identity = IdentityOf(host, kPath);
    MetricsFile metrics(host);
    EXPECT_TRUE(metrics.Open(kPath, {&report}).find("it is another output of this run") !=
                std::string::npos);
  }
  FakeHost host;
  host.AddFile(kPath, {});
  MetricsFile metrics(host);
  ASSERT_EQ(metrics.Open(kPath, {}), "");
  metrics.NoteBoardFile(IdentityOf(host, kPath));
  EXPECT_EQ(metrics.Write(MetricsReport{}),
            "faprobe: the metrics were not written to /out/faprobe.prom: it is an area database of "
            "the board\n");
  EXPECT_EQ(host.Bytes(kPath), Bytes{});
  EXPECT_FALSE(host.Exists(Temporary()));
}

// The metrics go to the temporary file, which is then renamed over the
// name. A write, flush or rename that fails leaves the name as it was and
// removes the temporary file; so does a file put there meanwhile that may
// not be replaced.
TEST(MetricsFileTest, AFailedWriteLeavesTheNameAsItWasAndRemovesTheTemporaryFile) {
  const Bytes earlier = BytesOf("# faprobe metrics\nold 1\n");
  const struct {
    const char* name;
    void (*fault)(FakeHost&);
    std::string reason;  // empty: written
  } cases[] = {
      {"nothing fails", [](FakeHost&) {}, ""},
      {"the disk is full",
       [](FakeHost& host) { host.Fail(HostCall::kWriteAt, Temporary(), kHostDiskFull); },
       HostErrorText(kHostDiskFull)},
      {"the flush fails",
       [](FakeHost& host) { host.Fail(HostCall::kFlushToDisk, Temporary(), kHostIoError); },
       HostErrorText(kHostIoError)},
      {"the rename fails",
       [](FakeHost& host) { host.Fail(HostCall::kRenameOver, kPath, kHostAccessDenied); },
       HostErrorText(kHostAccessDenied)},
      {"another file was put at the name",
       [](FakeHost& host) { host.AddFile(kPath, BytesOf("not metrics")); },
       "it is not empty and does not begin with the line # faprobe metrics"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.AddFile(kPath, earlier);
    MetricsFile metrics(host);
    ASSERT_EQ(metrics.Open(kPath, {}), "");
    c.fault(host);
    const Bytes before = host.Bytes(kPath);
    MetricsReport report;
    report.board = "/board";
    report.ending = "completed";
    const std::string line = metrics.Write(report);
    EXPECT_FALSE(host.Exists(Temporary()));
    if (c.reason.empty()) {
      EXPECT_EQ(line, "");
      EXPECT_EQ(host.Bytes(kPath), BytesOf(MetricsText(report)));
      continue;
    }
    EXPECT_EQ(line,
              "faprobe: the metrics were not written to /out/faprobe.prom: " + c.reason + "\n");
    EXPECT_EQ(host.Bytes(kPath), before);
  }
}

}  // namespace
}  // namespace faprobe
