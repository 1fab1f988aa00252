#include "records/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/error.h"
#include "dos/dos_drives.h"
#include "dos/host_file_system.h"
#include "support/file_bytes.h"
#include "support/raised_error.h"
#include "support/temp_dir.h"

namespace faprobe {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

Bytes Pattern(std::size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

Bytes ReadWhole(const fs::path& path) {
  const std::string bytes = test::ReadFile(path);
  return Bytes(bytes.begin(), bytes.end());
}

void WriteWhole(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Runs `body` in a child process and gives its exit status. Used where a
// test changes what the whole process may do (its user, its file size
// limit).
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    int status = 99;
    try {
      status = body();
    } catch (...) {
      status = 98;
    }
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 97;
}

class RecordFileTest : public testing::Test {
 protected:
  std::string At(const std::string& name) const { return (dir_ / name).string(); }

  test::TempDir temp_;
  fs::path dir_ = temp_.path;
  HostFileSystem files_{RealHost()};  // reads the drive table at its first use
};

TEST_F(RecordFileTest, ReadsWritesAndZeroFillsPastTheEnd) {
  WriteWhole(At("AREA.DAT"), Pattern(582 * 2 + 100, 3));
  RecordFile file;
  file.Open(files_, At("AREA.DAT"), 582);
  EXPECT_EQ(file.LengthInBytes(), 582 * 2 + 100);

  Bytes record(582);
  file.ReadRecord(2, record);
  const Bytes whole = Pattern(582 * 2 + 100, 3);
  EXPECT_EQ(record, Bytes(whole.begin() + 582, whole.begin() + 1164));

  // Record 3 holds the trailing 100 bytes, then zeros; record 9 only zeros.
  file.ReadRecord(3, record);
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 100), Bytes(whole.begin() + 1164, whole.end()));
  EXPECT_EQ(Bytes(record.begin() + 100, record.end()), Bytes(482, 0));
  record.assign(582, 0xAA);
  file.ReadRecord(9, record);
  EXPECT_EQ(record, Bytes(582, 0));
  // The offset of the last record number is far beyond 32 bits.
  record.assign(582, 0xAA);
  file.ReadRecord(2147483647, record);
  EXPECT_EQ(record, Bytes(582, 0));

  const Bytes written = Pattern(582, 100);
  file.WriteRecord(1, written);
  file.Close();
  file.Close();  // closing a file that is not open does nothing
  EXPECT_FALSE(file.handle.isOpen());

  Bytes expected = whole;
  std::copy(written.begin(), written.end(), expected.begin());
  EXPECT_EQ(ReadWhole(At("AREA.DAT")), expected);
}

TEST_F(RecordFileTest, LengthsAndRecordsPastFourGibibytes) {
  // A sparse file of 6,000,000,000 bytes: its length and its records past
  // 2 and 4 GiB are reached whole, nothing cut to 32 bits.
  WriteWhole(At("BIG.DAT"), {});
  ASSERT_EQ(truncate(At("BIG.DAT").c_str(), 6000000000), 0);
  RecordFile file;
  file.Open(files_, At("BIG.DAT"), 582);
  EXPECT_EQ(file.LengthInBytes(), 6000000000);
  const int64_t last = 6000000000 / 582;
  const Bytes written = Pattern(582, 7);
  Bytes record(582);
  EXPECT_TRUE(file.RereadForWriteBack(last, record));
  file.WriteRecordSpan(last, written, 0, 581);
  EXPECT_TRUE(file.ReadWholeRecord(last, record));
  EXPECT_EQ(record, written);
  // The piece after the last whole record is not a record: not written.
  EXPECT_FALSE(file.ReadWholeRecord(last + 1, record));
  EXPECT_FALSE(file.RereadForWriteBack(last + 1, record));
  EXPECT_EQ(file.LengthInBytes(), 6000000000);
  // Record 1 is still a hole of zeros, the written one lies at its offset.
  EXPECT_TRUE(file.ReadWholeRecord(1, record));
  EXPECT_EQ(record, Bytes(582, 0));
  file.Close();
}

// A write-back goes in only while the file still holds the whole record,
// whatever another program did to the file since it was read; a cut below
// the length proved before the last write-back is kept as a cut after a
// write, and the file is never cut, emptied or grown back to mend it.
TEST_F(RecordFileTest, AWriteBackGoesInOnlyWhileTheFileHoldsTheRecord) {
  struct CutCase {
    const char* name;
    off_t cutTo;            // the file's length after record 2 was read
    bool secondWritten;     // whether record 2 is written back
    int64_t cutAfterWrite;  // the record whose write-back the cut is told after, 0 none
  };
  const std::vector<CutCase> cases = {
      {"not cut", 3 * 582, true, 0},
      {"in the middle of the record after", 2 * 582 + 10, true, 0},
      {"at the end of the record", 2 * 582, true, 0},
      {"one byte into the record", 2 * 582 - 1, false, 1},
      {"to nothing", 0, false, 1},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = Pattern(3 * 582, 11);
    WriteWhole(At("AREA.DAT"), before);
    RecordFile file;
    file.Open(files_, At("AREA.DAT"), 582);
    Bytes record(582);
    ASSERT_TRUE(file.ReadWholeRecord(1, record));
    ASSERT_TRUE(file.RereadForWriteBack(1, record));
    file.WriteRecordSpan(1, Pattern(582, 1), 0, 581);
    ASSERT_TRUE(file.ReadWholeRecord(2, record));
    ASSERT_EQ(truncate(At("AREA.DAT").c_str(), c.cutTo), 0);

    EXPECT_EQ(file.RereadForWriteBack(2, record), c.secondWritten);
    if (c.secondWritten) file.WriteRecordSpan(2, Pattern(582, 2), 0, 581);
    const CutAfterWrite cut = file.FinishWrites();
    EXPECT_EQ(cut.record, c.cutAfterWrite);
    if (c.cutAfterWrite != 0) {
      EXPECT_EQ(cut.proved, 2 * 582);  // records 1 and 2, read to prove record 1
      EXPECT_EQ(cut.now, c.cutTo);
    }
    EXPECT_EQ(file.LengthInBytes(), c.cutTo);
    file.Close();

    Bytes expected(before.begin(), before.begin() + c.cutTo);
    const Bytes first = Pattern(582, 1);
    std::copy_n(first.begin(), std::min<std::size_t>(582, expected.size()), expected.begin());
    if (c.secondWritten) {
      const Bytes second = Pattern(582, 2);
      std::copy(second.begin(), second.end(), expected.begin() + 582);
    }
    EXPECT_EQ(ReadWhole(At("AREA.DAT")), expected);
  }
}

// A cut that lands after the proof and before the write: the write grows
// the file again from the cut (to the end of its span), and the look after
// it tells of that, at the next record's proof or at the end of the
// write-backs; the file is left as the write left it.
TEST_F(RecordFileTest, ACutBeforeTheWriteIsToldAfterItAndNeverMended) {
  for (const bool lastRecord : {false, true}) {
    SCOPED_TRACE(lastRecord ? "the file's last record" : "a record with one after it");
    const int records = lastRecord ? 2 : 3;
    WriteWhole(At("AREA.DAT"), Pattern(static_cast<std::size_t>(records) * 582, 3));
    RecordFile file;
    file.Open(files_, At("AREA.DAT"), 582);
    Bytes record(582);
    ASSERT_TRUE(file.ReadWholeRecord(2, record));
    ASSERT_TRUE(file.RereadForWriteBack(2, record));
    ASSERT_EQ(truncate(At("AREA.DAT").c_str(), 100), 0);
    file.WriteRecordSpan(2, record, 374, 457);
    if (!lastRecord) {
      EXPECT_FALSE(file.RereadForWriteBack(3, record));
    }
    const CutAfterWrite cut = file.FinishWrites();
    EXPECT_EQ(cut.record, 2);
    EXPECT_EQ(cut.proved, records * 582);
    EXPECT_EQ(cut.now, 582 + 458);
    EXPECT_EQ(cut.writeEnd, 582 + 458);
    file.Close();
    EXPECT_EQ(ReadWhole(At("AREA.DAT")).size(), 582u + 458u);
  }
}

// The write-back reads the record again, and writes only its span: what
// another program writes into the record before that read is what the
// rules are applied to, and what it writes outside the span at any time
// is kept.
TEST_F(RecordFileTest, TheWriteBackWritesOnlyItsSpanOfTheRecordAsItIsNow) {
  WriteWhole(At("AREA.DAT"), Pattern(2 * 582, 9));
  RecordFile file;
  file.Open(files_, At("AREA.DAT"), 582);
  RecordFile board;
  board.Open(files_, At("AREA.DAT"), 582);
  Bytes record(582);
  ASSERT_TRUE(file.ReadWholeRecord(1, record));
  const Bytes boardsFirst = Pattern(582, 40);
  board.WriteRecord(1, boardsFirst);  // after the read, before the write-back
  ASSERT_TRUE(file.RereadForWriteBack(1, record));
  EXPECT_EQ(record, boardsFirst);
  Bytes changed(582, 0xEE);
  const Bytes boardsLater = Pattern(582, 80);
  board.WriteRecord(1, boardsLater);  // between the read again and the write
  file.WriteRecordSpan(1, changed, 334, 485);
  // The record after it was read with the proof: a change of it by the
  // board meanwhile is read at the next write-back's own read.
  ASSERT_TRUE(file.ReadWholeRecord(2, record));
  const Bytes original = Pattern(2 * 582, 9);
  EXPECT_EQ(record, Bytes(original.begin() + 582, original.end()));
  file.Close();
  board.Close();

  Bytes expected = boardsLater;
  std::fill(expected.begin() + 334, expected.begin() + 486, uint8_t{0xEE});
  const Bytes now = ReadWhole(At("AREA.DAT"));
  EXPECT_EQ(Bytes(now.begin(), now.begin() + 582), expected);
}

TEST_F(RecordFileTest, WriteBeyondTheEndLeavesZerosBefore) {
  WriteWhole(At("DATABASE.CFG"), {});
  RecordFile file;
  file.Open(files_, At("DATABASE.CFG"), 131);
  file.WriteRecord(3, Pattern(131, 9));
  EXPECT_EQ(file.LengthInBytes(), 393);
  Bytes record(131);
  file.ReadRecord(1, record);
  EXPECT_EQ(record, Bytes(131, 0));
  file.ReadRecord(3, record);
  EXPECT_EQ(record, Pattern(131, 9));
}

TEST_F(RecordFileTest, RecordNumberBelowOneIsBadRecordNumber) {
  WriteWhole(At("AREA.DAT"), Pattern(582, 1));
  RecordFile file;
  file.Open(files_, At("AREA.DAT"), 582);
  Bytes record(582);
  for (const int32_t n : {0, -1, -2147483647 - 1}) {
    EXPECT_EQ(test::RaisedError([&] { file.ReadRecord(n, record); }), kBadRecordNumber) << n;
    EXPECT_EQ(test::RaisedError([&] { file.WriteRecord(n, record); }), kBadRecordNumber) << n;
  }
  file.Close();
  EXPECT_EQ(ReadWhole(At("AREA.DAT")), Pattern(582, 1));
}

TEST_F(RecordFileTest, MissingFileIsCreatedEmptyUnderItsDosName) {
  const mode_t old = umask(022);
  RecordFile file;
  file.Open(files_, At("main    .dat"), 582);
  umask(old);
  EXPECT_EQ(file.LengthInBytes(), 0);
  // The open tells that it made the file, and where.
  EXPECT_TRUE(file.created);
  EXPECT_EQ(file.hostPath, At("MAIN.DAT"));
  file.Close();
  EXPECT_FALSE(file.created);
  // Opened again, the file is there: nothing is made.
  file.Open(files_, At("MAIN    .dat"), 582);
  EXPECT_FALSE(file.created);
  file.Close();

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"MAIN.DAT"});
  struct stat status {};
  ASSERT_EQ(stat(At("MAIN.DAT").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(RecordFileTest, ExistingFileMatchesWithoutRegardToCase) {
  WriteWhole(At("Main.Dat"), Pattern(582, 5));
  RecordFile file;
  file.Open(files_, At("MAIN    .dat"), 582);
  EXPECT_EQ(file.LengthInBytes(), 582);
}

TEST_F(RecordFileTest, SomethingElseOfThatNameIsAccessError) {
  fs::create_directory(At("AREA.DAT"));
  ASSERT_EQ(mkfifo(At("PIPE.DAT").c_str(), 0666), 0);
  RecordFile file;
  EXPECT_EQ(test::RaisedError([&] { file.Open(files_, At("AREA.DAT"), 582); }),
            kPathFileAccessError);
  EXPECT_EQ(test::RaisedError([&] { file.Open(files_, At("PIPE.DAT"), 582); }),
            kPathFileAccessError);
  EXPECT_FALSE(file.handle.isOpen());
}

TEST_F(RecordFileTest, BadPathsRaiseTheirErrors) {
  using namespace std::string_literals;
  RecordFile file;
  EXPECT_EQ(test::RaisedError([&] { file.Open(files_, At("NODIR/MAIN.DAT"), 582); }),
            kPathNotFound);
  EXPECT_EQ(test::RaisedError([&] { file.Open(files_, At("MA\0IN.DAT"s), 582); }), kBadFileName);
  EXPECT_EQ(test::RaisedError([&] {
              file.Open(files_, dir_.string() + "\\" + std::string(40, '\0') + "\\MAIN    .dat",
                        582);
            }),
            kBadFileName);
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Drive Q: stands for the temp directory while a test needs it.
class DriveTest : public RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    setenv("FAPROBE_DRIVE_Q", dir_.c_str(), 1);
    unsetenv("FAPROBE_DRIVE_J");
  }
  void TearDown() override {
    unsetenv("FAPROBE_DRIVE_Q");
    RecordFileTest::TearDown();
  }
};

TEST_F(DriveTest, DrivesAndTheDosPathLengthLimit) {
  RecordFile file;
  EXPECT_EQ(test::RaisedError([&] { file.Open(files_, "J:\\MAIN.DAT", 582); }), kDeviceUnavailable);

  // ".." at the drive's root stays at that root.
  WriteWhole(At("MAIN.DAT"), Pattern(582, 2));
  file.Open(files_, "Q:\\..\\..\\MAIN.DAT", 582);
  EXPECT_EQ(file.LengthInBytes(), 582);
  file.Close();

  // Q: and 13 directories of 8 letters are 119 characters; with "\" and a
  // 9-character name the DOS path has 129, with a 10-character one 130.
  std::string dosPath = "Q:";
  fs::path hostDir = dir_;
  for (int i = 0; i < 13; ++i) {
    dosPath += "\\D1234567";
    hostDir /= "D1234567";
  }
  fs::create_directories(hostDir);
  file.Open(files_, dosPath + "\\ABCDE.DAT", 582);
  file.Close();
  EXPECT_TRUE(fs::exists(hostDir / "ABCDE.DAT"));
  EXPECT_EQ(test::RaisedError([&] { file.Open(files_, dosPath + "\\ABCDEF.DAT", 582); }),
            kBadFileName);
  EXPECT_FALSE(fs::exists(hostDir / "ABCDEF.DAT"));
}

// The host file a descriptor of this process stands for; empty when the
// descriptor is not open.
std::string OpenedAs(int handle) {
  std::error_code error;
  const fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(handle), error);
  return error ? std::string() : target.string();
}

// A record file owns its host file: closing it, opening it again or
// letting it go each closes the file it had.
TEST_F(RecordFileTest, FilesCloseWhenClosedReopenedOrGone) {
  int configHandle = -1;
  int areaHandle = -1;
  {
    RecordFile config;
    RecordFile area;
    config.Open(files_, At("DATABASE.CFG"), 131);
    area.Open(files_, At("AREA.DAT"), 582);
    configHandle = config.handle.get();
    areaHandle = area.handle.get();
    ASSERT_EQ(OpenedAs(configHandle), At("DATABASE.CFG"));
    ASSERT_EQ(OpenedAs(areaHandle), At("AREA.DAT"));

    area.Open(files_, At("OTHER.DAT"), 582);  // AREA.DAT goes first
    EXPECT_NE(OpenedAs(areaHandle), At("AREA.DAT"));
    EXPECT_EQ(OpenedAs(area.handle.get()), At("OTHER.DAT"));
    areaHandle = area.handle.get();

    config.Close();
    EXPECT_EQ(OpenedAs(configHandle), "");
    EXPECT_NE(test::RaisedError([&] { (void)config.LengthInBytes(); }), 0);
    config.Close();  // no longer open: does nothing
  }
  EXPECT_EQ(OpenedAs(areaHandle), "");
}

// A file's record state moves with it, and the file it leaves behind is
// not open any more.
TEST_F(RecordFileTest, AMovedFileKeepsItsHandleAndLastRecord) {
  WriteWhole(At("AREA.DAT"), Pattern(582, 4));
  RecordFile first;
  first.Open(files_, At("AREA.DAT"), 582);
  Bytes record(582);
  first.ReadRecord(1, record);
  const int handle = first.handle.get();
  RecordFile second = std::move(first);
  EXPECT_FALSE(first.handle.isOpen());  // NOLINT(bugprone-use-after-move): moved-from state
  EXPECT_EQ(second.handle.get(), handle);
  EXPECT_EQ(second.LengthInBytes(), 582);
  second.WriteRecord(1, record);
  EXPECT_EQ(ReadWhole(At("AREA.DAT")), Pattern(582, 4));
}

// A read-only area database opens and reads normally; its first write ends
// the run with "Path/File access error" and the file stays unchanged.
// Permission bits do not refuse root, so as root the check runs in a child
// that has given up root, like an operator's own account.
TEST_F(RecordFileTest, ReadOnlyDatabaseFailsAtItsFirstWrite) {
  const Bytes contents = Pattern(std::size_t{582} * 2, 11);
  WriteWhole(At("AREA.DAT"), contents);
  ASSERT_EQ(chmod(At("AREA.DAT").c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);

  const int status = InChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
    RecordFile file;
    file.Open(files_, At("AREA.DAT"), 582);
    if (file.LengthInBytes() != 582 * 2) return 11;
    Bytes record(582);
    file.ReadRecord(1, record);
    if (record != Bytes(contents.begin(), contents.begin() + 582)) return 12;
    record[0] ^= 0xFF;
    return test::RaisedError([&] { file.WriteRecord(1, record); }) == kPathFileAccessError ? 0 : 13;
  });
  EXPECT_EQ(status, 0) << "10 setuid, 11 length, 12 read, 13 write error";
  EXPECT_EQ(ReadWhole(At("AREA.DAT")), contents);
}

// A file the file system refuses to change whoever asks (the immutable
// flag): the same read-only fallback, even as root.
TEST_F(RecordFileTest, ImmutableDatabaseFailsAtItsFirstWrite) {
  const Bytes contents = Pattern(582, 13);
  WriteWhole(At("AREA.DAT"), contents);
  // Holds the flag for the test and takes it away again on every way out,
  // so the temp directory can be removed.
  struct ImmutableFlag {
    int handle;
    int flags = 0;
    bool set = false;
    explicit ImmutableFlag(const std::string& path) : handle(::open(path.c_str(), O_RDONLY)) {
      set = handle >= 0 && ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0 &&
            (flags |= FS_IMMUTABLE_FL, ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0);
    }
    ~ImmutableFlag() {
      if (set) {
        flags &= ~FS_IMMUTABLE_FL;
        (void)ioctl(handle, FS_IOC_SETFLAGS, &flags);
      }
      if (handle >= 0) ::close(handle);
    }
  } immutable(At("AREA.DAT"));
  if (!immutable.set) GTEST_SKIP() << "the file system here cannot mark a file immutable";

  RecordFile file;
  file.Open(files_, At("AREA.DAT"), 582);
  Bytes record(582);
  file.ReadRecord(1, record);
  EXPECT_EQ(record, contents);
  record[0] ^= 0xFF;
  EXPECT_EQ(test::RaisedError([&] { file.WriteRecord(1, record); }), kPathFileAccessError);
  file.Close();
  EXPECT_EQ(ReadWhole(At("AREA.DAT")), contents);
}

// A write that stores part of the record is "Disk full"; the bytes it stored
// stay. The file size limit of a child process stands in for a full disk.
TEST_F(RecordFileTest, ShortWriteIsDiskFull) {
  const Bytes record = Pattern(582, 21);
  const int status = InChild([&] {
    (void)signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    RecordFile file;
    file.Open(files_, At("AREA.DAT"), 582);
    file.WriteRecord(1, record);
    if (test::RaisedError([&] { file.WriteRecord(2, record); }) != kDiskFull) return 11;
    if (test::RaisedError([&] { file.WriteRecord(3, record); }) != kDiskFull) return 12;
    return 0;
  });
  EXPECT_EQ(status, 0) << "10 limit, 11 partial write, 12 write past the limit";
  Bytes expected = record;
  expected.insert(expected.end(), record.begin(), record.begin() + (1000 - 582));
  EXPECT_EQ(ReadWhole(At("AREA.DAT")), expected);
}

// A write-back of a record that was read, stored only in part, puts the
// stored part back as it was read: the record is whole or as it stood.
TEST_F(RecordFileTest, ShortWriteBackLeavesTheRecordAsItWas) {
  const Bytes original = Pattern(2 * 582, 5);
  WriteWhole(At("AREA.DAT"), original);
  const int status = InChild([&] {
    (void)signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};  // inside record 2
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    RecordFile file;
    file.Open(files_, At("AREA.DAT"), 582);
    Bytes record(582);
    file.ReadRecord(2, record);
    for (uint8_t& byte : record) byte ^= 0xFF;
    if (test::RaisedError([&] { file.WriteRecord(2, record); }) != kDiskFull) return 11;
    return 0;
  });
  EXPECT_EQ(status, 0) << "10 limit, 11 partial write";
  EXPECT_EQ(ReadWhole(At("AREA.DAT")), original);
}

}  // namespace
}  // namespace faprobe
