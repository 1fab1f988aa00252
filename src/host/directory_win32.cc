#include <fcntl.h>
#include <io.h>

#include "host/directory.h"
#include "host/path_win32.h"

namespace faprobe {

namespace {

// The entries that one call of the listing fetches: a few hundred of them.
constexpr DWORD kListingBlock = 64 * 1024;

}  // namespace

// The directory is read through a handle of its own, a block of entries
// at a time, so that a listing costs one call per few hundred entries
// rather than one per entry.
struct DirectoryReader::State {
  HANDLE directory = INVALID_HANDLE_VALUE;
  std::string path;
  std::unique_ptr<uint64_t[]> block;  // kListingBlock bytes, aligned for the entries
  DWORD at = 0;                       // the next entry's offset in the block
  bool more = false;                  // the block holds entries not yet given out
  bool ended = false;                 // the system has no more entries to give
  std::string name;                   // the entry given out last, in the program's bytes
};

namespace {

// Fetches the next block of entries; 0 (with s.ended set at the end of the
// listing), or the host's error.
int Fetch(DirectoryReader::State& s) {
  s.at = 0;
  s.more = GetFileInformationByHandleEx(s.directory, FileIdBothDirectoryInfo, s.block.get(),
                                        kListingBlock) != 0;
  s.ended = !s.more;
  if (s.more) return 0;
  const DWORD err = GetLastError();
  // An empty directory still lists "." where it is not a drive's root.
  return err == ERROR_NO_MORE_FILES || err == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(err);
}

}  // namespace

DirectoryReader::DirectoryReader() : state_(std::make_unique<State>()) {}

DirectoryReader::~DirectoryReader() { Close(); }

int DirectoryReader::Open(const std::string& path) {
  Close();
  State& s = *state_;
  s.directory = CreateFileW(SystemPath(path).c_str(), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (s.directory == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  if (!s.block) s.block = std::make_unique<uint64_t[]>(kListingBlock / sizeof(uint64_t));
  s.path = path;
  // The first block is fetched at once, so that a directory that cannot be
  // listed is refused here.
  const int err = Fetch(s);
  if (err != 0) Close();
  return err;
}

// The find calls start from a name, so the handle's path is looked up and opened afresh; the
// caller's descriptor is only read.
int DirectoryReader::OpenDescriptor(int fd) {
  const intptr_t handle = _get_osfhandle(fd);
  std::string path;
  if (handle == -1) return ERROR_INVALID_HANDLE;
  if (!PathOfHandle(reinterpret_cast<HANDLE>(handle), path)) {
    return static_cast<int>(GetLastError());
  }
  return Open(path);
}

namespace {

std::optional<FileKind> KindOfAttributes(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return std::nullopt;  // a link, or a FIFO or device of another system: a stat tells
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::kDirectory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileKind::kOther;
  return FileKind::kRegular;
}

}  // namespace

bool DirectoryReader::Next(std::string_view& name, std::optional<FileKind>& kind, int& err) {
  State& s = *state_;
  err = 0;
  for (;;) {
    if (s.directory == INVALID_HANDLE_VALUE || (!s.more && s.ended)) return false;
    if (!s.more) {
      err = Fetch(s);
      if (!s.more) return false;
    }
    const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(
        reinterpret_cast<const char*>(s.block.get()) + s.at);
    if (entry->NextEntryOffset == 0) {
      s.more = false;
    } else {
      s.at += entry->NextEntryOffset;
    }
    const std::wstring_view wide(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
    if (wide == L"." || wide == L"..") continue;
    s.name = NarrowText(wide);
    name = s.name;
    kind = KindOfAttributes(entry->FileAttributes);
    return true;
  }
}

int DirectoryReader::DuplicateDescriptor() const {
  if (state_->directory == INVALID_HANDLE_VALUE) return -1;
  int err = 0;
  return OpenDirectoryDescriptor(state_->path, err);
}

void DirectoryReader::Close() {
  if (state_->directory != INVALID_HANDLE_VALUE) {
    CloseHandle(state_->directory);
    state_->directory = INVALID_HANDLE_VALUE;
  }
  state_->more = false;
  state_->ended = false;
}

int OpenDirectoryDescriptor(const std::string& path, int& err) {
  // Opened to be listed and stat'ed through, with every sharing allowed,
  // so the board may change the directory meanwhile.
  HANDLE handle = CreateFileW(SystemPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    err = static_cast<int>(GetLastError());
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    err = ERROR_DIRECTORY;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
  if (fd < 0) {
    CloseHandle(handle);
    err = ERROR_TOO_MANY_OPEN_FILES;
  }
  return fd;
}

}  // namespace faprobe
