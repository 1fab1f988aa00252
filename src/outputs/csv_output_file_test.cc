#include "outputs/csv_output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/host.h"
#include "support/temp_dir.h"

namespace faprobe {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace faprobe
