/*
 * Checks the file, status and directory calls against real files in a temporary directory. The
 * standard library sets most of the files up, and the calls under test then reach them, so each
 * side checks the other. Calls that give a descriptor, count or length return a negative value on
 * failure and put the host's error in err; others, such as CutFile and StatusOfPath, return the
 * error itself, with 0 for success.
 */
#include "host/file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "host/directory.h"
#include "host/file_status.h"
#include "host/host_error.h"
#include "support/temp_dir.h"

namespace faprobe {
namespace {

// GoogleTest builds a new fixture for each test, so no test sees files that another left.
class HostFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir.path / name).string(); }
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before the
  // next call opens it. Binary mode keeps Windows from changing line ends.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir.path / name, std::ios::binary) << bytes;
  }
  test::TempDir dir;
};

// The count must lie between 0 and the size of the buffer, as nothing here checks it.
std::string Bytes(const std::vector<uint8_t>& bytes, int64_t count) {
  return std::string(bytes.begin(), bytes.begin() + count);
}

TEST_F(HostFileTest, ReadsAndWritesAtOffsetsAndCuts) {
  Write("area.dat", "0123456789");
  int err = 0;
  const int fd = OpenFile(Path("area.dat"), FileAccess::kReadWrite, err);
  ASSERT_GE(fd, 0) << HostErrorText(err);
  std::vector<uint8_t> buffer(16, 0);
  EXPECT_EQ(ReadAt(fd, buffer.data(), 4, 3, err), 4);
  EXPECT_EQ(Bytes(buffer, 4), "3456");
  // Ten bytes less the offset 8 leave two; a short count is no error.
  EXPECT_EQ(ReadAt(fd, buffer.data(), 16, 8, err), 2);  // up to the end
  EXPECT_EQ(Bytes(buffer, 2), "89");
  EXPECT_EQ(ReadAt(fd, buffer.data(), 4, 10, err), 0);  // at the end
  const std::string put = "ab";
  // The file ends at 10, so writing two bytes at 12 leaves a gap of two and moves the end to 14.
  EXPECT_EQ(WriteAt(fd, reinterpret_cast<const uint8_t*>(put.data()), 2, 12, err), 2);
  EXPECT_EQ(EndOfFile(fd, err), 14);
  EXPECT_EQ(ReadAt(fd, buffer.data(), 16, 0, err), 14);
  // The length 14 is given because a string built from the literal alone would stop at the first
  // zero byte.
  EXPECT_EQ(Bytes(buffer, 14), std::string("0123456789\0\0ab", 14));  // the gap reads as zeros
  EXPECT_EQ(CutFile(fd, 5), 0);
  EXPECT_EQ(EndOfFile(fd, err), 5);
  EXPECT_EQ(FlushToDisk(fd), 0);
  FileStatus status;
  ASSERT_EQ(StatusOfOpenFile(fd, status), 0);
  EXPECT_EQ(status.kind, FileKind::kRegular);
  EXPECT_EQ(status.size, 5);
  CloseDescriptor(fd);
}

TEST_F(HostFileTest, FailuresGiveTheHostErrorsTheRunTranslates) {
  int err = 0;
  EXPECT_LT(OpenFile(Path("missing.dat"), FileAccess::kRead, err), 0);
  EXPECT_TRUE(IsMissingEntryError(err));
  EXPECT_EQ(ErrorNumberForHostError(err), kPathNotFound);
  EXPECT_FALSE(HostErrorText(err).empty());
  EXPECT_NE(HostErrorText(err).back(), '\n');
  // Cleared so that the error of the open before cannot satisfy the next check.
  err = 0;
  // Windows has a different error for a missing directory on the way than for a missing file; both
  // must count as a missing entry.
  EXPECT_LT(OpenFile(Path("no-dir/missing.dat"), FileAccess::kRead, err), 0);
  EXPECT_TRUE(IsMissingEntryError(err));

  Write("there.dat", "x");
  err = 0;
  EXPECT_LT(CreateNewFile(Path("there.dat"), err), 0);
  EXPECT_EQ(err, kHostEntryExists);
  const int made = CreateNewFile(Path("new.dat"), err);
  ASSERT_GE(made, 0) << HostErrorText(err);
  CloseDescriptor(made);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path / "new.dat"));
  EXPECT_EQ(std::filesystem::file_size(dir.path / "new.dat"), 0u);
}

TEST_F(HostFileTest, AnOpenFileStaysUsableByOthers) {
  // The board may read, write and replace its files while they are open
  // here, as DOS allows with deny-none sharing.
  Write("area.dat", "old bytes");
  int err = 0;
  const int fd = OpenFile(Path("area.dat"), FileAccess::kReadWrite, err);
  ASSERT_GE(fd, 0);
  // The second descriptor comes from the open one, not from the path, and has the right to read
  // only.
  const int reader = ReopenForReading(fd, err);
  ASSERT_GE(reader, 0) << HostErrorText(err);
  const int other = OpenFile(Path("area.dat"), FileAccess::kReadWrite, err);
  ASSERT_GE(other, 0) << "a second writer was refused: " << HostErrorText(err);
  const std::string put = "new";
  EXPECT_EQ(WriteAt(other, reinterpret_cast<const uint8_t*>(put.data()), 3, 0, err), 3);
  std::vector<uint8_t> buffer(9, 0);
  // Three bytes written through one descriptor turn "old bytes" into "new bytes" for another that
  // was open before.
  EXPECT_EQ(ReadAt(reader, buffer.data(), 9, 0, err), 9);
  EXPECT_EQ(Bytes(buffer, 9), "new bytes");
  EXPECT_LT(WriteAt(reader, buffer.data(), 1, 0, err), 0);  // the reopened one only reads
  CloseDescriptor(other);
  std::error_code renamed;
  // Two descriptors are still open here. On Windows the rename works only if each was opened with
  // delete sharing.
  std::filesystem::rename(dir.path / "area.dat", dir.path / "moved.dat", renamed);
  EXPECT_FALSE(renamed) << "the open file could not be renamed: " << renamed.message();
  CloseDescriptor(reader);
  CloseDescriptor(fd);
}

TEST_F(HostFileTest, StatusTellsKindSizeAndIdentity) {
  Write("a.dat", "12345");
  std::filesystem::create_directory(dir.path / "sub");
  std::filesystem::create_hard_link(dir.path / "a.dat", dir.path / "b.dat");
  FileStatus a;
  FileStatus b;
  FileStatus sub;
  ASSERT_EQ(StatusOfPath(Path("a.dat"), a), 0);
  ASSERT_EQ(StatusOfPath(Path("b.dat"), b), 0);
  ASSERT_EQ(StatusOfPath(Path("sub"), sub), 0);
  EXPECT_EQ(a.kind, FileKind::kRegular);
  EXPECT_EQ(a.size, 5);
  EXPECT_TRUE(a.ownerWritable);
  EXPECT_EQ(a.identity, b.identity);  // one file, two names
  EXPECT_EQ(sub.kind, FileKind::kDirectory);
  EXPECT_NE(sub.identity, a.identity);
  const auto written = std::filesystem::last_write_time(dir.path / "a.dat");
  // The file clock's epoch depends on the library, so the time is converted to the system clock
  // before seconds since 1970 are compared.
  const auto since1970 = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(written).time_since_epoch());
  EXPECT_EQ(WholeSeconds(a.modifiedNs), since1970.count());

  std::filesystem::permissions(dir.path / "a.dat", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  ASSERT_EQ(StatusOfPath(Path("a.dat"), a), 0);
  EXPECT_FALSE(a.ownerWritable);
  // Given back because Windows can refuse to delete a read-only file.
  std::filesystem::permissions(dir.path / "a.dat", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  FileStatus missing;
  EXPECT_TRUE(IsMissingEntryError(StatusOfPath(Path("none.dat"), missing)));
}

TEST_F(HostFileTest, ADirectoryListsItsNamesAndStatsThroughItsDescriptor) {
  Write("FILE.ZIP", "zip");
  Write("readme.txt", "");
  std::filesystem::create_directory(dir.path / "SUB");
  DirectoryReader reader;
  ASSERT_EQ(reader.Open(dir.path.string()), 0);
  std::set<std::string> names;
  std::string_view name;
  std::optional<FileKind> kind;
  int err = 0;
  const int fd = reader.DuplicateDescriptor();
  while (reader.Next(name, kind, err)) {
    // The name is copied at once, since the view may not outlast the next call.
    names.emplace(name);
    // A listing may leave the kind unset, and then there is nothing to compare.
    if (kind) {
      EXPECT_EQ(*kind, name == "SUB" ? FileKind::kDirectory : FileKind::kRegular) << name;
    }
  }
  // The loop ends on a failure as well as at the end of the listing; err tells them apart.
  EXPECT_EQ(err, 0);
  // A set makes the order of the listing irrelevant, and the exact match shows that "." and ".."
  // are not given.
  EXPECT_EQ(names, (std::set<std::string>{"FILE.ZIP", "SUB", "readme.txt"}));
  ASSERT_GE(fd, 0);
  FileStatus status;
  ASSERT_EQ(StatusInDirectory(fd, "FILE.ZIP", status), 0);
  EXPECT_EQ(status.size, 3);
  EXPECT_TRUE(IsMissingEntryError(StatusInDirectory(fd, "none", status)));
  CloseDescriptor(fd);

  int openError = 0;
  // A regular file must be refused where a directory is asked for.
  EXPECT_LT(OpenDirectoryDescriptor((dir.path / "FILE.ZIP").string(), openError), 0);
  EXPECT_NE(openError, 0);
  EXPECT_NE(reader.Open((dir.path / "none").string()), 0);
}

}  // namespace
}  // namespace faprobe
