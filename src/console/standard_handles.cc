#include "console/standard_handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace faprobe {

bool OpenClosedStandardHandles() {
  bool allOpen = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and every number below this one is
    // open by now, so the new handle is `fd` itself.
    int opened = -1;
    do {
      opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    } while (opened < 0 && errno == EINTR);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      allOpen = false;
    }
  }
  return allOpen;
}

}  // namespace faprobe
