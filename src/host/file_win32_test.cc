#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/directory.h"
#include "host/file.h"
#include "host/file_status.h"
#include "host/host_error.h"
#include "host/path_win32.h"
#include "support/temp_dir.h"

namespace faprobe {
namespace {

// Names that Windows keeps for its devices, with and without an extension,
// as a share from Linux or an unpacked archive may give a board's files.
const std::vector<std::string> kDeviceNames = {
    "NUL.ZIP", "CON", "COM1.ZIP", "AUX", "CONIN$", "CONOUT$", "PRN.TXT", "LPT9", "NUL",
};

TEST(HostFileWin32Test, ANameKeptForADeviceIsAFileOfTheBoardLikeAnyOther) {
  test::TempDir dir;
  const std::string directory = dir.path.string();
  for (const std::string& name : kDeviceNames) {
    int err = 0;
    const int fd = CreateNewFile(directory + "/" + name, err);
    ASSERT_GE(fd, 0) << name << ": " << HostErrorText(err);
    EXPECT_EQ(WriteAt(fd, reinterpret_cast<const uint8_t*>(name.data()), name.size(), 0, err),
              static_cast<int64_t>(name.size()))
        << name;
    CloseDescriptor(fd);
  }

  DirectoryReader reader;
  ASSERT_EQ(reader.Open(directory), 0);
  std::set<std::string> listed;
  std::string_view entry;
  std::optional<FileKind> kind;
  int err = 0;
  while (reader.Next(entry, kind, err)) listed.emplace(entry);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(listed, std::set<std::string>(kDeviceNames.begin(), kDeviceNames.end()));
  const int directoryFd = reader.DuplicateDescriptor();
  ASSERT_GE(directoryFd, 0);

  for (const std::string& name : kDeviceNames) {
    const std::string path = directory + "/" + name;
    FileStatus status;
    ASSERT_EQ(StatusOfPath(path, status), 0) << name;
    EXPECT_EQ(status.kind, FileKind::kRegular) << name;
    EXPECT_EQ(status.size, static_cast<int64_t>(name.size())) << name;
    ASSERT_EQ(StatusInDirectory(directoryFd, name, status), 0) << name;
    EXPECT_EQ(status.kind, FileKind::kRegular) << name;
    ASSERT_EQ(BriefStatusOfPath(path, status), 0) << name;
    EXPECT_EQ(status.kind, FileKind::kRegular) << name;
    EXPECT_EQ(status.size, static_cast<int64_t>(name.size())) << name;
    EXPECT_EQ(WriteRefusal(path), 0) << name;
    const int fd = OpenFile(path, FileAccess::kRead, err);
    ASSERT_GE(fd, 0) << name << ": " << HostErrorText(err);
    std::string bytes(64, '\0');
    const int64_t got = ReadAt(fd, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), 0, err);
    CloseDescriptor(fd);
    EXPECT_EQ(bytes.substr(0, got < 0 ? 0 : static_cast<std::size_t>(got)), name);
  }
  // Where no such file is, the name is missing, as any other is.
  for (const std::string name : {"PRN", "COM2", "LPT1.ZIP", "CONIN$.TXT"}) {
    FileStatus status;
    EXPECT_TRUE(IsMissingEntryError(StatusOfPath(directory + "/" + name, status))) << name;
    EXPECT_TRUE(IsMissingEntryError(StatusInDirectory(directoryFd, name, status))) << name;
    EXPECT_TRUE(IsMissingEntryError(BriefStatusOfPath(directory + "/" + name, status))) << name;
    EXPECT_LT(OpenFile(directory + "/" + name, FileAccess::kRead, err), 0) << name;
    EXPECT_TRUE(IsMissingEntryError(err)) << name;
  }
  CloseDescriptor(directoryFd);
  // The test directory goes by the same long form; a typed name would not
  // reach these files.
  for (const std::string& name : kDeviceNames) {
    EXPECT_TRUE(DeleteFileW(SystemPath(directory + "/" + name).c_str())) << name;
  }
}

bool SystemHolds(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(HostFileWin32Test, NamesAreTheCharactersOfTheBoardsCodePageAndOfTheSystemsUtf16) {
  test::TempDir dir;
  const std::string directory = dir.path.string();
  const std::wstring wideDirectory = dir.path.wstring() + L"\\";
  // A record's name in code page 437 makes the file its characters name.
  int err = 0;
  int fd = CreateNewFile(directory + "/CAF\x82.ZIP", err);
  ASSERT_GE(fd, 0) << HostErrorText(err);
  CloseDescriptor(fd);
  EXPECT_TRUE(SystemHolds(wideDirectory + L"CAF\u00E9.ZIP"));
  // A file the user names (the report) is the characters typed, in UTF-8.
  fd = OpenOutputFile(directory + "/rapport-\xC3\xA9-\xCE\xA9.csv", true, err);
  ASSERT_GE(fd, 0) << HostErrorText(err);
  CloseDescriptor(fd);
  EXPECT_TRUE(SystemHolds(wideDirectory + L"rapport-\u00E9-\u03A9.csv"));
  // Names the system holds, one with characters no code page 437 has,
  // come from the listing in UTF-8 and reach their files so.
  const HANDLE made = CreateFileW((wideDirectory + L"Zo\u00EB\u20AC.txt").c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  DirectoryReader reader;
  ASSERT_EQ(reader.Open(directory), 0);
  std::set<std::string> listed;
  std::string_view entry;
  std::optional<FileKind> kind;
  while (reader.Next(entry, kind, err)) listed.emplace(entry);
  EXPECT_EQ(listed, (std::set<std::string>{"CAF\xC3\xA9.ZIP", "Zo\xC3\xAB\xE2\x82\xAC.txt",
                                           "rapport-\xC3\xA9-\xCE\xA9.csv"}));
  for (const std::string& name : listed) {
    FileStatus status;
    EXPECT_EQ(StatusOfPath(directory + "/" + name, status), 0) << name;
    EXPECT_EQ(status.kind, FileKind::kRegular) << name;
  }
}

void MakeFile(const std::string& path, std::string_view bytes) {
  int err = 0;
  const int fd = CreateNewFile(path, err);
  ASSERT_GE(fd, 0) << path << ": " << HostErrorText(err);
  EXPECT_EQ(WriteAt(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, err),
            static_cast<int64_t>(bytes.size()));
  CloseDescriptor(fd);
}

TEST(HostFileWin32Test, ABriefStatusTellsWhatTheFullOneDoesButTheIdentity) {
  test::TempDir dir;
  const std::string directory = dir.path.string();
  MakeFile(directory + "/FILE.ZIP", "twelve bytes");
  MakeFile(directory + "/KEPT.TXT", "read only");
  ASSERT_TRUE(
      SetFileAttributesW(SystemPath(directory + "/KEPT.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateDirectoryW(SystemPath(directory + "/SUB").c_str(), nullptr));
  int err = 0;
  const int directoryFd = OpenDirectoryDescriptor(directory, err);
  ASSERT_GE(directoryFd, 0) << HostErrorText(err);
  for (const std::string name : {"FILE.ZIP", "KEPT.TXT", "SUB", "file.zip"}) {
    FileStatus full;
    FileStatus brief;
    FileStatus inDirectory;
    ASSERT_EQ(StatusOfPath(directory + "/" + name, full), 0) << name;
    ASSERT_EQ(BriefStatusOfPath(directory + "/" + name, brief), 0) << name;
    ASSERT_EQ(BriefStatusInDirectory(directoryFd, directory, name, inDirectory), 0) << name;
    for (const FileStatus* status : {&brief, &inDirectory}) {
      EXPECT_EQ(status->kind, full.kind) << name;
      EXPECT_EQ(status->ownerWritable, full.ownerWritable) << name;
      EXPECT_EQ(status->size, full.size) << name;
      EXPECT_EQ(status->modifiedNs, full.modifiedNs) << name;
      // No identity without a handle: the stamps never mix the two.
      EXPECT_EQ(status->identity, FileIdentity{}) << name;
    }
  }
  CloseDescriptor(directoryFd);
  SetFileAttributesW(SystemPath(directory + "/KEPT.TXT").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(HostFileWin32Test, AListingOfManyEntriesGivesEachOnceAcrossItsBlocks) {
  // Names of 200 characters: a few hundred of them fill several of the
  // blocks that one call of the listing fetches.
  test::TempDir dir;
  const std::string directory = dir.path.string();
  std::set<std::string> made;
  for (int i = 0; i < 400; ++i) {
    std::string name = std::to_string(i);
    name.resize(200, 'x');
    made.insert(name);
    MakeFile(directory + "/" + name, "");
  }
  DirectoryReader reader;
  ASSERT_EQ(reader.Open(directory), 0);
  std::multiset<std::string> listed;
  std::string_view entry;
  std::optional<FileKind> kind;
  int err = 0;
  while (reader.Next(entry, kind, err)) {
    listed.emplace(entry);
    EXPECT_EQ(kind, FileKind::kRegular);
  }
  EXPECT_EQ(err, 0);
  EXPECT_EQ(listed, std::multiset<std::string>(made.begin(), made.end()));
  // The end stays the end.
  EXPECT_FALSE(reader.Next(entry, kind, err));
  EXPECT_EQ(err, 0);
}

TEST(HostFileWin32Test, ADirectorysBriefStatusShowsAnEntryRenamed) {
  // Only the listing tells a name's spelling on Windows, so the one call
  // that keeps a listing must see an entry renamed; Windows changes the
  // directory's write time for a rename in letter case alone as for any
  // other (wine cannot make that rename: its names are Linux names).
  test::TempDir dir;
  const std::string directory = dir.path.string() + "/AREA";
  ASSERT_TRUE(CreateDirectoryW(SystemPath(directory).c_str(), nullptr));
  MakeFile(directory + "/Game.zip", "bytes");
  // The directory's times an hour back, so that a change now shows
  // whatever the clock's tick.
  const HANDLE handle = CreateFileW(SystemPath(directory).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  ticks.QuadPart -= 36'000'000'000ULL;
  const FILETIME before{ticks.LowPart, ticks.HighPart};
  ASSERT_TRUE(SetFileTime(handle, &before, &before, &before));
  CloseHandle(handle);
  FileStatus listed;
  ASSERT_EQ(BriefStatusOfPath(directory, listed), 0);
  ASSERT_TRUE(MoveFileW(SystemPath(directory + "/Game.zip").c_str(),
                        SystemPath(directory + "/Games.zip").c_str()));
  FileStatus after;
  ASSERT_EQ(BriefStatusOfPath(directory, after), 0);
  EXPECT_EQ(after.kind, FileKind::kDirectory);
  EXPECT_NE(after.modifiedNs, listed.modifiedNs);
}

TEST(HostFileWin32Test, TheUsersNulIsTheNullDevice) {
  // --report=NUL: the user's own output, which stays Windows' device.
  int err = 0;
  const int fd = OpenOutputFile("NUL", false, err);
  ASSERT_GE(fd, 0) << HostErrorText(err);
  FileStatus status;
  EXPECT_EQ(StatusOfOpenFile(fd, status), 0);
  EXPECT_EQ(status.kind, FileKind::kOther);
  EXPECT_EQ(status.size, 0);
  const std::string row = "area,title\r\n";
  EXPECT_EQ(WriteAt(fd, reinterpret_cast<const uint8_t*>(row.data()), row.size(), 0, err),
            static_cast<int64_t>(row.size()));
  CloseDescriptor(fd);
}

}  // namespace
}  // namespace faprobe
