#include <fcntl.h>
#include <io.h>

#include "host/file.h"
#include "host/host_error.h"
#include "host/path_win32.h"

namespace faprobe {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The C library's descriptor for a handle just opened (binary, never text
// mode); the handle is closed again when the library has no descriptor free.
int DescriptorOf(HANDLE handle, int flags, int& err) {
  if (handle == INVALID_HANDLE_VALUE) {
    err = static_cast<int>(GetLastError());
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    err = ERROR_TOO_MANY_OPEN_FILES;
  }
  return fd;
}

// Opens a board's file by its long form, so that every name is reached as
// it is spelt.
int Opened(const std::string& path, DWORD access, DWORD disposition, int flags, int& err) {
  HANDLE handle = CreateFileW(SystemPath(path).c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return DescriptorOf(handle, flags, err);
}

OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFF'FFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

// One call moves at most this much, so its count fits a DWORD.
constexpr std::size_t kLargestCall = 1u << 30;

}  // namespace

int OpenFile(const std::string& path, FileAccess access, int& err) {
  const DWORD rights = access == FileAccess::kRead    ? GENERIC_READ
                       : access == FileAccess::kWrite ? GENERIC_WRITE
                                                      : GENERIC_READ | GENERIC_WRITE;
  const int flags = access == FileAccess::kRead    ? _O_RDONLY
                    : access == FileAccess::kWrite ? _O_WRONLY
                                                   : _O_RDWR;
  return Opened(path, rights, OPEN_EXISTING, flags, err);
}

int CreateNewFile(const std::string& path, int& err) {
  return Opened(path, GENERIC_WRITE, CREATE_NEW, _O_WRONLY, err);
}

int OpenForStatusOnly(const std::string& path, int& err) {
  return Opened(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, _O_RDONLY, err);
}

namespace {

// Opens a file that the user named (the report, the audit) as the system
// takes a typed name, "NUL" its null device, without following a link in
// the last name: a link is refused.
int OpenNoLink(const std::string& path, DWORD access, DWORD disposition, int flags, int& err) {
  HANDLE handle = CreateFileW(TypedPath(path).c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    err = static_cast<int>(GetLastError());
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    CloseHandle(handle);
    err = ERROR_CANT_ACCESS_FILE;
    return -1;
  }
  return DescriptorOf(handle, flags, err);
}

}  // namespace

int OpenOutputFile(const std::string& path, bool createNew, int& err) {
  return OpenNoLink(path, GENERIC_WRITE, createNew ? CREATE_NEW : OPEN_EXISTING, _O_WRONLY, err);
}

int OpenForReadingNoLink(const std::string& path, int& err) {
  return OpenNoLink(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY, err);
}

int MakeWritesWait(int /*fd*/) {
  return 0;  // the writes of a Windows handle always wait
}

int SetWritePosition(int fd, int64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  return SetFilePointerEx(HandleOf(fd), to, nullptr, FILE_BEGIN) ? 0
                                                                 : static_cast<int>(GetLastError());
}

int64_t WriteAtPosition(int fd, const uint8_t* bytes, std::size_t count, int& err) {
  DWORD put = 0;
  const auto asked = static_cast<DWORD>(count < kLargestCall ? count : kLargestCall);
  if (WriteFile(HandleOf(fd), bytes, asked, &put, nullptr)) return put;
  err = static_cast<int>(GetLastError());
  return -1;
}

namespace {

// Whether the two handles are of one file.
bool SameFile(HANDLE first, HANDLE second) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return GetFileInformationByHandle(first, &a) && GetFileInformationByHandle(second, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

int RemoveOpenFile(int fd, const std::string& path) {
  // The name is opened with the right to delete, shown to lead to the open
  // file, and that file is marked for deletion through the same handle:
  // the system deletes the file the handle holds, which goes when its last
  // handle closes, whatever stands under the name by then.
  // The user's own output file, named as the user typed it.
  HANDLE named = CreateFileW(TypedPath(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                             nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  int err = 0;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!SameFile(named, HandleOf(fd))) {
    err = kHostReplaced;
  } else if (!SetFileInformationByHandle(named, FileDispositionInfo, &disposition,
                                         sizeof disposition)) {
    err = static_cast<int>(GetLastError());
  }
  CloseHandle(named);
  return err;
}

std::size_t LastNameAt(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\:");
  return separator == std::string::npos ? 0 : separator + 1;
}

int RenameOver(const std::string& from, const std::string& to) {
  return MoveFileExW(TypedPath(from).c_str(), TypedPath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : static_cast<int>(GetLastError());
}

int OpenNullDevice(int& err) {
  HANDLE handle = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return DescriptorOf(handle, _O_RDWR, err);
}

int ReopenForReading(int fd, int& err) {
  return DescriptorOf(ReOpenFile(HandleOf(fd), GENERIC_READ, kShareAll, 0), _O_RDONLY, err);
}

int64_t DescriptorLimit() {
  // The C library's table of descriptors; the system's handles are many
  // more.
  return _getmaxstdio();
}

int WriteRefusal(const std::string& path) {
  // An open for writing that is closed again at once: it asks the same of
  // the system as the write would, and changes nothing.
  HANDLE handle =
      CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  CloseHandle(handle);
  return 0;
}

int CreateRefusal(const std::string& directory) {
  // The rights to add a file are the directory's access list; a directory
  // that is there is taken to allow it, and the creation itself answers.
  const DWORD attributes = GetFileAttributesW(SystemPath(directory).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
}

int64_t ReadAt(int fd, uint8_t* bytes, std::size_t count, int64_t offset, int& err) {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  const auto asked = static_cast<DWORD>(count < kLargestCall ? count : kLargestCall);
  if (ReadFile(HandleOf(fd), bytes, asked, &got, &at)) return got;
  const DWORD last = GetLastError();
  if (last == ERROR_HANDLE_EOF) return 0;
  err = static_cast<int>(last);
  return -1;
}

int64_t WriteAt(int fd, const uint8_t* bytes, std::size_t count, int64_t offset, int& err) {
  OVERLAPPED at = At(offset);
  DWORD put = 0;
  const auto asked = static_cast<DWORD>(count < kLargestCall ? count : kLargestCall);
  if (WriteFile(HandleOf(fd), bytes, asked, &put, &at)) return put;
  err = static_cast<int>(GetLastError());
  return -1;
}

int64_t EndOfFile(int fd, int& err) {
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(HandleOf(fd), &length)) {
    err = static_cast<int>(GetLastError());
    return -1;
  }
  return length.QuadPart;
}

int CutFile(int fd, int64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  if (!SetFileInformationByHandle(HandleOf(fd), FileEndOfFileInfo, &end, sizeof end)) {
    return static_cast<int>(GetLastError());
  }
  return 0;
}

int FlushToDisk(int fd) {
  if (FlushFileBuffers(HandleOf(fd))) return 0;
  const DWORD error = GetLastError();
  // A handle that cannot be flushed (a device, or a file system that keeps
  // no cache of its own) has nothing to flush.
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) return 0;
  return static_cast<int>(error);
}

void CloseDescriptor(int fd) { _close(fd); }

}  // namespace faprobe
