#include "outputs/csv_output_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/environment.h"
#include "host/host.h"
#include "host/host_error.h"
#include "support/fake_host.h"
#include "support/host_tree.h"
#include "support/temp_dir.h"

namespace faprobe {
namespace {

namespace fs = std::filesystem;
using test::FakeHost;
using test::HostCall;
using Bytes = std::vector<uint8_t>;

const std::string kHeader = "area,record\r\n";

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// An output that the run will not write is closed again: the file its open
// made goes, a file that was there before stays, and so does a file that
// another program put under the name meanwhile (the file made, renamed
// away, stays under its new name: only a name that leads to it is
// removed).
TEST(CsvOutputFileTest, AnAbandonedOutputRemovesTheFileItsOpenMadeAndNoOther) {
  const struct {
    const char* name;
    bool there;     // a file of that name is there before the open
    bool replaced;  // the file opened is renamed away, another put in its place
  } cases[] = {
      {"a file the open made", false, false},
      {"a file that was there", true, false},
      {"a file the open made, its name taken by another", false, true},
      {"a file that was there, its name taken by another", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path path = dir.path / "out.csv";
    const std::string earlier = "header\r\nan earlier row\r\n";
    if (c.there) std::ofstream(path, std::ios::binary) << earlier;
    CsvOutputFile file;
    ASSERT_EQ(OpenCsvOutputFile(RealHost(), path.string(), "report", "header\r\n", file), "");
    EXPECT_EQ(file.created, !c.there);
    if (c.replaced) {
      fs::rename(path, dir.path / "moved.csv");
      std::ofstream(path, std::ios::binary) << "another program's";
    }
    AbandonCsvOutputFile(file);
    EXPECT_FALSE(file.handle.isOpen());
    if (c.replaced) {
      EXPECT_EQ(Contents(path), "another program's");
      EXPECT_TRUE(fs::exists(dir.path / "moved.csv"));
    } else if (c.there) {
      EXPECT_EQ(Contents(path), earlier);
    } else {
      EXPECT_FALSE(fs::exists(path));
    }
  }
}

// The outputs on a host in memory, where a link, a FIFO, another
// program's replacement of the file or a failing call comes exactly where
// a test puts it. Each refusal leaves every output as it was (a file that
// an open made goes again) and says why in one line.
TEST(CsvOutputFileTest, AnOutputThatMayNotBeWrittenIsRefusedAndLeftAsItWas) {
  // The board's DBGROUP.CFG lies in the working directory, as the run
  // finds it; drive Q is that directory, so it is found alike on every
  // host.
  std::string workingDirectory;
  ASSERT_TRUE(ReadWorkingDirectory(workingDirectory));
  const test::ScopedEnvironment drive("FAPROBE_DRIVE_Q", workingDirectory);
  const std::string groups = workingDirectory + "/DBGROUP.CFG";
  const std::string path = "/out/report.csv";
  const std::string other = "/out/audit.csv";
  const Bytes earlier = BytesOf(kHeader + "A,1\r\n");
  const std::string kSameFile =
      "faprobe: --audit=/out/audit.csv and --report=/out/audit.csv are the same file: the audit "
      "and the report need a file each; nothing was read or written\n";
  const struct {
    const char* name;
    std::string output;  // the report's name
    std::function<void(FakeHost&)> set;
    std::string reason;     // why the report is refused; empty: they are one file
    bool madeLeft = false;  // the file that the open made is left there
  } cases[] = {
      {"a symbolic link", path, [&](FakeHost& h) { h.AddLink(path); },
       "it is a symbolic link, which is not followed (name the file it leads to)"},
      {"a FIFO that no program reads", path, [&](FakeHost& h) { h.AddFifo(path, false); },
       "no program has the FIFO open for reading"},
      {"a file that holds something else", path,
       [&](FakeHost& h) { h.AddFile(path, BytesOf("name,size\r\n")); },
       "it is not empty and does not begin with the report's header"},
      {"a file that cannot be read", path,
       [&](FakeHost& h) {
         h.AddFile(path, earlier);
         h.RefuseReading(path);
       },
       "it is not empty and cannot be read to see what it holds: " +
           HostErrorText(kHostAccessDenied)},
      {"a file replaced after it was opened", path,
       [&](FakeHost& h) {
         h.AddFile(path, earlier);
         h.Before(HostCall::kOpenForReadingNoLink, path, [&](FakeHost& host) {
           host.AddFile("/out/new.csv", earlier);
           (void)host.RenameOver("/out/new.csv", path);
         });
       },
       "it was replaced while it was opened"},
      {"the board's DBGROUP.CFG", groups, [&](FakeHost& h) { h.AddFile(groups, Bytes{}); },
       "it is the board's DBGROUP.CFG"},
      {"a status that fails after the open", path,
       [&](FakeHost& h) { h.Fail(HostCall::kStatusOfOpenFile, path, kHostIoError); },
       HostErrorText(kHostIoError)},
      {"a status that fails, and a made file that cannot go", path,
       [&](FakeHost& h) {
         h.Fail(HostCall::kStatusOfOpenFile, path, kHostIoError);
         h.Fail(HostCall::kRemoveOpenFile, path, kHostAccessDenied);
       },
       HostErrorText(kHostIoError) + "; the empty file " + path +
           " that this open made is left there",
       true},
      {"the audit's file", other, [&](FakeHost& h) { h.AddFile(other, earlier); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.AddFile(other, earlier);
    c.set(host);
    const bool there = host.Exists(c.output);
    const Bytes before = host.Bytes(c.output);
    CsvOutputFile audit;
    CsvOutputFile report;
    ASSERT_EQ(OpenCsvOutputFile(host, other, "audit", kHeader, audit), "");
    std::string line = OpenCsvOutputFile(host, c.output, "report", kHeader, report);
    if (line.empty()) line = StartCsvOutputFiles({&audit, &report});
    AbandonCsvOutputFile(audit);
    AbandonCsvOutputFile(report);
    EXPECT_EQ(line, c.reason.empty() ? kSameFile
                                     : "faprobe: cannot write the report " + c.output + ": " +
                                           c.reason + "; nothing was read or written\n");
    EXPECT_EQ(host.Bytes(other), earlier);
    EXPECT_EQ(host.Exists(c.output), there || c.madeLeft);
    EXPECT_EQ(host.Bytes(c.output), before);
    EXPECT_EQ(host.OpenHandles(), 0);
  }
}

// A row that the disk takes only in part is cut off again, and the next
// row goes where it began: the file holds the header and whole rows only,
// however the writes were cut. Once a terminating signal has given the
// output up, the part of a row written is cut off too, and that is no
// failure; nothing more is written.
TEST(CsvOutputFileTest, ARowThatIsCutShortIsCutOffTheFileAgain) {
  const std::string path = "/out/report.csv";
  const std::string row1 = "A,1\r\n";
  const std::string row2 = "A,22\r\n";
  const std::string row3 = "A,333\r\n";
  const struct {
    const char* name;
    std::size_t moved;  // what the cut write moves of the block of rows 1 and 2
    bool signal;        // a signal gives the output up instead of a full disk
    int error;          // what the write of the block gives
    std::string after;  // the file once row 3 has been written as well
  } cases[] = {
      {"the disk fills in row 1", 3, false, kHostDiskFull, kHeader + row3},
      {"the disk fills in row 2", row1.size() + 2, false, kHostDiskFull, kHeader + row1 + row3},
      {"the disk fills at the end of row 1", row1.size(), false, kHostDiskFull,
       kHeader + row1 + row3},
      {"a signal in row 2", row1.size() + 2, true, 0, kHeader + row1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.AddFile(path, BytesOf(kHeader + "an earlier row\r\n"));
    CsvOutputFile file;
    ASSERT_EQ(OpenCsvOutputFile(host, path, "report", kHeader, file), "");
    ASSERT_EQ(StartCsvOutputFiles({&file}), "");
    ASSERT_EQ(host.Bytes(path), BytesOf(kHeader));
    host.Interrupt(HostCall::kWriteSome, path, c.moved);
    if (c.signal) {
      host.GiveUpOutputs();
    } else {
      host.Fail(HostCall::kWriteSome, path, kHostDiskFull, 1, 1);
    }
    ASSERT_EQ(AddCsvRow(file, row1), 0);
    ASSERT_EQ(AddCsvRow(file, row2), 0);
    EXPECT_EQ(FlushCsvRows(file), c.error);
    EXPECT_EQ(WriteCsvRow(file, row3), 0);
    EXPECT_EQ(host.Bytes(path), BytesOf(c.after));
  }
}

// The rows of an output that is no regular file (a FIFO that a program
// reads) go out at once, each as it comes.
TEST(CsvOutputFileTest, RowsToAFifoGoOutAtOnce) {
  const std::string path = "/out/report.fifo";
  FakeHost host;
  host.AddFifo(path, true);
  CsvOutputFile file;
  ASSERT_EQ(OpenCsvOutputFile(host, path, "report", kHeader, file), "");
  ASSERT_EQ(StartCsvOutputFiles({&file}), "");
  ASSERT_EQ(AddCsvRow(file, "A,1\r\n"), 0);
  EXPECT_EQ(host.Bytes(path), BytesOf(kHeader + "A,1\r\n"));
  EXPECT_EQ(host.Calls(HostCall::kCutFile), 0);
}

// The scan asks whether an area database it opened is one of the outputs:
// by the file, whatever its name.
TEST(CsvOutputFileTest, AnOpenFileIsTheOutputWhenItIsTheSameFile) {
  FakeHost host;
  host.AddFile("/out/report.csv", {});
  host.AddFile("/board/AREA.DAT", {});
  CsvOutputFile file;
  ASSERT_EQ(OpenCsvOutputFile(host, "/out/report.csv", "report", kHeader, file), "");
  ASSERT_TRUE(host.RenameOver("/out/report.csv", "/board/REPORT.DAT").ok());
  const HostResult<FileHandle> same = host.OpenFile("/board/REPORT.DAT", FileAccess::kRead);
  const HostResult<FileHandle> area = host.OpenFile("/board/AREA.DAT", FileAccess::kRead);
  EXPECT_TRUE(IsSameFile(file, host, same.value()));
  EXPECT_FALSE(IsSameFile(file, host, area.value()));
  AbandonCsvOutputFile(file);
  EXPECT_FALSE(IsSameFile(file, host, same.value()));
}

}  // namespace
}  // namespace faprobe
