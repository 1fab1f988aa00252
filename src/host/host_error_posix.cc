#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "host/host_error.h"

namespace faprobe {

const int kHostNoSuchEntry = ENOENT;
const int kHostNotADirectory = ENOTDIR;
const int kHostNotOpen = EBADF;
const int kHostEntryExists = EEXIST;
const int kHostLinkNotFollowed = ELOOP;
const int kHostNoReader = ENXIO;
const int kHostReplaced = ESTALE;
const int kHostAccessDenied = EACCES;
const int kHostDiskFull = ENOSPC;
const int kHostIoError = EIO;

int ErrorNumberForHostError(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
      return kBadFileName;
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return kTooManyFiles;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case EROFS:  // the host's form of a write-protected disk
    case EBUSY:  // a sharing violation
    case ETXTBSY:
    case EWOULDBLOCK:  // a lock held by another program
      return kPermissionDenied;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
      return kPathFileAccessError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case ENOMEM:
      return kOutOfMemory;
    case ENOMEDIUM:
    case ENOTCONN:
      return kDiskNotReady;
    case EMEDIUMTYPE:
      return kDiskMediaError;
    case ETIMEDOUT:
      return kDeviceTimeout;
    default:
      return kDeviceIoError;
  }
}

bool IsMissingEntryError(int err) {
  return err == ENOENT || err == ENOTDIR || err == ELOOP || err == ENAMETOOLONG;
}

bool IsLookupMissError(int err) {
  return IsMissingEntryError(err) || err == EACCES || err == EPERM;
}

bool IsAccessRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS; }

std::string HostErrorText(int err) { return std::strerror(err); }

void RaiseHostError(int err, std::source_location where) {
  throw RunError(ErrorNumberForHostError(err), ErrorAddressOf(where), err);
}

}  // namespace faprobe
