#include <string.h>

#include <array>
#include <cerrno>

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
const int kHostInterrupted = EINTR;
const int kHostWriteStalled = EIO;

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
    // EBADF and ESTALE, the values of kHostNotOpen and kHostReplaced, have no case of their own
    // and get this number.
    default:
      return kDeviceIoError;
  }
}

// EILSEQ and EINVAL raise the same number as ENAMETOOLONG but do not count as missing.
bool IsMissingEntryError(int err) {
  return err == ENOENT || err == ENOTDIR || err == ELOOP || err == ENAMETOOLONG;
}

bool IsLookupMissError(int err) {
  return IsMissingEntryError(err) || err == EACCES || err == EPERM;
}

bool IsAccessRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS; }

namespace {

// strerror_r comes in two forms: the GNU C library's gives the text (in
// the buffer or a constant string of its own), POSIX's fills the buffer
// and gives 0. Whichever the C library declares is the one called.
[[maybe_unused]] const char* ErrorTextOf(const char* text, const char*) { return text; }
[[maybe_unused]] const char* ErrorTextOf(int result, const char* buffer) {
  return result == 0 ? buffer : "Unknown error";
}

}  // namespace

// strerror_r, not strerror: the lookahead's workers run beside the scan,
// and strerror may give every thread one buffer.
std::string HostErrorText(int err) {
  std::array<char, 256> buffer{};
  return ErrorTextOf(strerror_r(err, buffer.data(), buffer.size()), buffer.data());
}

void RaiseHostError(int err, std::source_location where) {
  throw RunError(ErrorNumberForHostError(err), ErrorAddressOf(where), err);
}

}  // namespace faprobe
