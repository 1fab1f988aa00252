#include <fcntl.h>
#include <io.h>

#include "host/directory.h"
#include "host/path_win32.h"

namespace faprobe {

struct DirectoryReader::State {
  HANDLE find = INVALID_HANDLE_VALUE;
  std::string path;
  bool pending = false;  // data holds an entry not yet given out
  WIN32_FIND_DATAW data{};
  std::string name;  // the entry given out last, in the program's bytes
};

DirectoryReader::DirectoryReader() : state_(std::make_unique<State>()) {}

DirectoryReader::~DirectoryReader() { Close(); }

int DirectoryReader::Open(const std::string& path) {
  Close();
  std::wstring pattern = SystemPath(path);
  if (!pattern.ends_with(L'\\')) pattern += L'\\';
  pattern += L'*';
  state_->find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &state_->data,
                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (state_->find == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // An empty directory still lists "." where it is not a drive's root.
    return err == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(err);
  }
  state_->path = path;
  state_->pending = true;
  return 0;
}

int DirectoryReader::OpenDescriptor(int fd) {
  const intptr_t handle = _get_osfhandle(fd);
  std::string path;
  if (handle == -1) return ERROR_INVALID_HANDLE;
  if (!PathOfHandle(reinterpret_cast<HANDLE>(handle), path)) {
    return static_cast<int>(GetLastError());
  }
  return Open(path);
}

bool DirectoryReader::Next(std::string_view& name, std::optional<FileKind>& kind, int& err) {
  State& s = *state_;
  err = 0;
  for (;;) {
    if (s.find == INVALID_HANDLE_VALUE) return false;
    if (!s.pending && !FindNextFileW(s.find, &s.data)) {
      const DWORD last = GetLastError();
      if (last != ERROR_NO_MORE_FILES) err = static_cast<int>(last);
      return false;
    }
    s.pending = false;
    const std::wstring_view wide = s.data.cFileName;
    if (wide == L"." || wide == L"..") continue;
    s.name = NarrowText(wide);
    name = s.name;
    const DWORD attributes = s.data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      // A link, or a FIFO or device of another system: a stat tells.
      kind = std::nullopt;
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      kind = FileKind::kDirectory;
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
      kind = FileKind::kOther;
    } else {
      kind = FileKind::kRegular;
    }
    return true;
  }
}

int DirectoryReader::DuplicateDescriptor() const {
  if (state_->find == INVALID_HANDLE_VALUE) return -1;
  int err = 0;
  return OpenDirectoryDescriptor(state_->path, err);
}

void DirectoryReader::Close() {
  if (state_->find != INVALID_HANDLE_VALUE) {
    FindClose(state_->find);
    state_->find = INVALID_HANDLE_VALUE;
  }
  state_->pending = false;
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
