#include <io.h>

#include "host/file_status.h"
#include "host/path_win32.h"

namespace faprobe {

namespace {

int64_t Ticks(const FILETIME& time) {
  // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32. High
  // 1 and low 5 give 4294967301.
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

// The status of the file open as `handle`; `path`, when there is one, is
// the path it was opened by.
int FromHandle(HANDLE handle, FileStatus& status, bool ofLink, const std::wstring* path = nullptr) {
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    // A device or a pipe: one that the user named (NUL, CON), or a FIFO in
    // a directory of the board, which wine opens as a pipe. The handle
    // tells no size, times or identity, and every such one counts as the
    // same file; the directory's entry of a FIFO still tells its times.
    status = FileStatus{};
    status.kind = type == FILE_TYPE_PIPE ? FileKind::kFifo : FileKind::kOther;
    status.ownerWritable = true;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = path == nullptr ? INVALID_HANDLE_VALUE
                                        : FindFirstFileExW(path->c_str(), FindExInfoBasic, &entry,
                                                           FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
      FindClose(find);
      status.modifiedNs = NanosecondsSince1970(Ticks(entry.ftLastWriteTime));
      status.changedNs = status.modifiedNs;
    }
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
    status.kind = (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::kOther : FileKind::kRegular;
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

HANDLE OpenForAttributes(const std::wstring& path, bool ofLink) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (ofLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     flags, nullptr);
}

int OfSystemPath(const std::wstring& systemPath, FileStatus& status, bool ofLink) {
  HANDLE handle = OpenForAttributes(systemPath, ofLink);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A reparse point that the system cannot follow: a FIFO, socket or
    // device that another system made (the Linux subsystem, a client of
    // a network file system). It is there, and it is no regular file.
    if (err != ERROR_CANT_ACCESS_FILE || ofLink) return static_cast<int>(err);
    handle = OpenForAttributes(systemPath, true);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(err);
    const int entryError = FromHandle(handle, status, true);
    CloseHandle(handle);
    if (entryError != 0) return entryError;
    if (status.kind != FileKind::kLink) return static_cast<int>(err);
    status.kind = FileKind::kOther;
    return 0;
  }
  const int err = FromHandle(handle, status, ofLink, &systemPath);
  CloseHandle(handle);
  return err;
}

int OfPath(const std::string& path, FileStatus& status, bool ofLink) {
  return OfSystemPath(SystemPath(path), status, ofLink);
}

// The status of `systemPath` from the attributes that one call reads of
// its entry, without opening it: nothing where that call cannot tell it all
// (a reparse point, which a status follows, or a device; wine refuses the
// call for a FIFO or socket), and the full status is made instead.
int BriefOfSystemPath(const std::wstring& systemPath, FileStatus& status) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(systemPath.c_str(), GetFileExInfoStandard, &data) == 0) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) return static_cast<int>(err);
    return OfSystemPath(systemPath, status, false);
  }
  const DWORD attributes = data.dwFileAttributes;
  if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return OfSystemPath(systemPath, status, false);
  }
  status = FileStatus{};
  status.kind =
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kDirectory : FileKind::kRegular;
  status.ownerWritable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  status.size =
      static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  status.modifiedNs = NanosecondsSince1970(Ticks(data.ftLastWriteTime));
  status.changedNs = NanosecondsSince1970(Ticks(data.ftCreationTime));
  return 0;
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
  // A path that ends in a slash, as a root may, must not get a second one.
  if (!path.ends_with('/')) path += '/';
  return OfPath(path + name, status, ofLink);
}

int BriefStatusOfPath(const std::string& path, FileStatus& status) {
  return BriefOfSystemPath(SystemPath(path), status);
}

int BriefStatusInDirectory(int /*directoryFd*/, const std::string& directoryPath,
                           const std::string& name, FileStatus& status) {
  // The path is walked as one call: a status through the directory's
  // handle would first ask the system for the handle's path, then open the
  // entry to read its identity.
  std::string path = directoryPath;
  if (!path.ends_with('/')) path += '/';
  path += name;
  return BriefStatusOfPath(path, status);
}

}  // namespace faprobe
