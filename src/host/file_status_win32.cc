#include <io.h>

#include "host/file_status.h"
#include "host/path_win32.h"

namespace faprobe {

namespace {

int64_t Ticks(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

int FromHandle(HANDLE handle, FileStatus& status, bool ofLink) {
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    // A device or a pipe that the user named (NUL, CON): the system keeps
    // no size, times or identity for it, and every such one counts as the
    // same file.
    status = FileStatus{};
    status.kind = type == FILE_TYPE_PIPE ? FileKind::kFifo : FileKind::kOther;
    status.ownerWritable = true;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return static_cast<int>(GetLastError());
  FILE_BASIC_INFO basic{};
  const bool haveBasic =
      GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0;
  const DWORD attributes = info.dwFileAttributes;
  if (ofLink && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    status.kind = FileKind::kLink;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    status.kind = FileKind::kDirectory;
  } else {
    status.kind = type == FILE_TYPE_DISK ? FileKind::kRegular : FileKind::kOther;
  }
  status.ownerWritable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  status.size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  status.modifiedNs = NanosecondsSince1970(Ticks(info.ftLastWriteTime));
  status.changedNs =
      haveBasic ? NanosecondsSince1970(basic.ChangeTime.QuadPart) : status.modifiedNs;
  status.identity = {info.dwVolumeSerialNumber,
                     (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return 0;
}

int OfPath(const std::string& path, FileStatus& status, bool ofLink) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (ofLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE handle = CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  const int err = FromHandle(handle, status, ofLink);
  CloseHandle(handle);
  return err;
}

}  // namespace

// The long form of a path takes up to 32767 characters; it adds at most 6
// to the program's form ("\\?\UNC\" for "//", "\\?\C:" before a path
// from the root of the working directory's drive), and a character is at
// least one byte.
const std::size_t kHostPathLimit = 32'767 - 6 + 1;
const bool kHostFoldsLetterCase = true;

int StatusOfPath(const std::string& path, FileStatus& status) {
  return OfPath(path, status, false);
}

int StatusOfLink(const std::string& path, FileStatus& status) { return OfPath(path, status, true); }

int StatusOfOpenFile(int fd, FileStatus& status) {
  const intptr_t handle = _get_osfhandle(fd);
  if (handle == -1) return ERROR_INVALID_HANDLE;
  return FromHandle(reinterpret_cast<HANDLE>(handle), status, false);
}

int StatusInDirectory(int directoryFd, const std::string& name, FileStatus& status, bool ofLink) {
  const intptr_t handle = _get_osfhandle(directoryFd);
  if (handle == -1) return ERROR_INVALID_HANDLE;
  std::string path;
  if (!PathOfHandle(reinterpret_cast<HANDLE>(handle), path)) {
    return static_cast<int>(GetLastError());
  }
  if (!path.ends_with('/')) path += '/';
  return OfPath(path + name, status, ofLink);
}

}  // namespace faprobe
