#include "outputs/file_audit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dos/directory_listing.h"
#include "dos/find_file.h"
#include "dos/host_file_system.h"
#include "host/environment.h"
#include "host/host_error.h"
#include "records/record_layout.h"
#include "records/records.h"
#include "support/temp_dir.h"

namespace faprobe {
namespace {

namespace fs = std::filesystem;

// An audit of area A, whose directory is Q:\AREA, with drive Q: mapped to
// a directory of the test's own and the audit's file beside it.
class FileAuditTest : public ::testing::Test {
 protected:
  FileAuditTest() {
    SetEnvironmentValue("FAPROBE_DRIVE_Q", dir.path.generic_string());
    fs::create_directories(dir.path / "AREA");
  }
  ~FileAuditTest() override { SetEnvironmentValue("FAPROBE_DRIVE_Q", std::nullopt); }

  void Put(const fs::path& relative) const {
    fs::create_directories((dir.path / relative).parent_path());
    std::ofstream(dir.path / relative, std::ios::binary) << "x";
  }
  // Plans area A and opens the audit's file.
  void Plan() {
    DatabaseRecord area;
    area.bytes.fill(' ');
    const std::string directory = "Q:\\AREA";
    std::copy(directory.begin(), directory.end(), area.bytes.begin() + layout::database::kFilePath);
    area.bytes[layout::database::kAreaId] = 'A';
    ASSERT_EQ(audit.Open((dir.path / "audit.csv").string()), "");
    ASSERT_EQ(StartCsvOutputFiles({&audit.File()}), "");
    audit.PlanArea(files, 1, area, false);
    EXPECT_TRUE(audit.FinishPlan().empty());
    audit.BeginArea(1, 1);
  }
  // The kind and the name of each row of the audit's file.
  std::vector<std::string> Rows() const {
    std::ifstream in(dir.path / "audit.csv", std::ios::binary);
    std::vector<std::string> rows;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
      std::vector<std::string> cells(1);
      for (const char c : line) {
        if (c == ',') {
          cells.emplace_back();
        } else {
          cells.back() += c;
        }
      }
      rows.push_back(cells.at(0) + " " + cells.at(6));
    }
    return rows;
  }

  test::TempDir dir;
  HostFileSystem files{RealHost()};
  FileAudit audit{RealHost()};
};

// A record that names a file in a subdirectory (SUB\A.ZIP, the
// subdirectory spelt in small letters on the host) leads into it: the
// subdirectory is no finding, and what else it holds is not judged.
TEST_F(FileAuditTest, ASubdirectoryThatARecordLeadsIntoIsNoFinding) {
  Put("AREA/sub/A.ZIP");
  Put("AREA/sub/LEFT.ZIP");
  Put("AREA/OTHER/B.ZIP");
  Plan();
  FindResult result;
  ASSERT_EQ(FindFile(files, "Q:\\AREA\\SUB\\A.ZIP", 0, result), 0);
  audit.RecordFound(1, "SUB\\A.ZIP", files.lookup.LastFound());
  EXPECT_TRUE(audit.EndArea().empty());
  EXPECT_EQ(Rows(), std::vector<std::string>{"unmatchable OTHER"});
  EXPECT_EQ(audit.Counts().unmatchable, 1);
}

// A directory that cannot be listed any more is named with the host's own
// words for the error.
TEST_F(FileAuditTest, ADirectoryThatCannotBeListedIsNamedWithTheHostsWords) {
  Plan();
  fs::remove(dir.path / "AREA");
  DirectoryListing listing(RealHost());
  const int err = listing.List((dir.path / "AREA").string());
  ASSERT_NE(err, 0);
  const std::vector<std::string> notes = audit.EndArea();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0].starts_with("faprobe: audit: cannot list ")) << notes[0];
  EXPECT_TRUE(notes[0].ends_with(": " + HostErrorText(err) + "; its entries are not audited\n"))
      << notes[0];
  EXPECT_TRUE(Rows().empty());
}

}  // namespace
}  // namespace faprobe
