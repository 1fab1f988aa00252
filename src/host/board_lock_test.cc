#include "host/board_lock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/file.h"
#include "host/host_error.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#endif

namespace faprobe {
namespace {

// Three group records of DBGROUP.CFG, each byte telling its place.
std::string GroupBytes() {
  std::string bytes(384, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 26);
  return bytes;
}

class BoardLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = (dir.path / "DBGROUP.CFG").string();
    std::ofstream(path, std::ios::binary) << GroupBytes();
  }
  // A descriptor of its own, as each run (and each program of the board)
  // opens the file.
  int Open(FileAccess access = FileAccess::kRead) {
    int err = 0;
    const int fd = OpenFile(path, access, err);
    EXPECT_GE(fd, 0) << HostErrorText(err);
    return fd;
  }
  static BoardLockTry Try(int fd) {
    int err = 0;
    const BoardLockTry got = TryBoardLock(fd, err);
    EXPECT_EQ(err, 0) << HostErrorText(err);
    return got;
  }

  test::TempDir dir;
  std::string path;
};

TEST_F(BoardLockTest, OneDescriptorHoldsTheLockAndTheOthersSeeItsProcess) {
  const int first = Open();
  const int second = Open();
  ASSERT_EQ(Try(first), BoardLockTry::kTaken);
  EXPECT_EQ(Try(second), BoardLockTry::kHeld);
  EXPECT_EQ(BoardLockHolder(second), ThisProcessId());
  // The run opens and closes the file again to read the groups: the lock
  // stays with the descriptor it was taken on.
  CloseDescriptor(Open());
  EXPECT_EQ(Try(second), BoardLockTry::kHeld);
  EXPECT_EQ(BoardLockHolder(second), ThisProcessId());
  // Closing the holder's descriptor gives the lock back.
  CloseDescriptor(first);
  EXPECT_EQ(Try(second), BoardLockTry::kTaken);
  const int third = Open();
  EXPECT_EQ(BoardLockHolder(third), ThisProcessId());
  CloseDescriptor(second);
  EXPECT_EQ(BoardLockHolder(third), 0);  // nobody holds it now
  CloseDescriptor(third);
}

// While a run holds the lock, the board's programs read, write and lock
// the file's bytes through their own handles as ever: nothing of theirs
// waits for it or is refused (on Windows a byte-range lock is mandatory,
// so a lock on the file's data would refuse their reads).
TEST_F(BoardLockTest, TheBoardsOwnReadsWritesAndLocksOfTheFileGoOn) {
  const int holder = Open();
  ASSERT_EQ(Try(holder), BoardLockTry::kTaken);
  int err = 0;
  const int reader = Open();
  std::vector<uint8_t> bytes(512, 0);
  ASSERT_EQ(ReadAt(reader, bytes.data(), bytes.size(), 0, err), 384) << HostErrorText(err);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 384), GroupBytes());

  const int writer = Open(FileAccess::kReadWrite);
  const std::string record(128, 'F');
  EXPECT_EQ(
      WriteAt(writer, reinterpret_cast<const uint8_t*>(record.data()), record.size(), 128, err),
      128)
      << HostErrorText(err);
  ASSERT_EQ(ReadAt(reader, bytes.data(), 128, 128, err), 128) << HostErrorText(err);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 128), record);
  EXPECT_EQ(EndOfFile(reader, err), 384);  // the lock made the file no longer

  // A board program's own lock on every byte a DOS program can reach.
#ifdef _WIN32
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(writer));
  OVERLAPPED at{};
  EXPECT_TRUE(LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                         0xFFFF'FFFFu, 0, &at))
      << GetLastError();
  EXPECT_TRUE(UnlockFileEx(handle, 0, 0xFFFF'FFFFu, 0, &at)) << GetLastError();
#else
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from byte 0 to the end and beyond
  EXPECT_EQ(fcntl(writer, F_SETLK, &whole), 0) << HostErrorText(errno);
#endif
  CloseDescriptor(writer);
  CloseDescriptor(reader);
  CloseDescriptor(holder);
}

}  // namespace
}  // namespace faprobe
