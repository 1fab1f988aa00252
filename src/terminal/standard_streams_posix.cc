#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/retried_posix.h"
#include "terminal/standard_streams.h"
#include "terminal/stream_descriptor.h"

namespace faprobe {

const char* const kEndlessInputRedirection = "</dev/zero";
const std::string_view kHostLineEnd = "\n";

bool IsTerminal(StandardStream stream) { return isatty(DescriptorOf(stream)) == 1; }

int64_t ReadSome(StandardStream stream, char* bytes, std::size_t count, int& err) {
  const ssize_t got = ::read(DescriptorOf(stream), bytes, count);
  if (got < 0) err = errno;
  return got;
}

int64_t WriteSome(StandardStream stream, const char* bytes, std::size_t count, int& err) {
  const ssize_t written = ::write(DescriptorOf(stream), bytes, count);
  if (written < 0) err = errno;
  return written;
}

bool OpenClosedStandardHandles() {
  bool allOpen = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and every number below this one is
    // open by now, so the new handle is `fd` itself.
    const int opened = Retried([fd] { return ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY); });
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      allOpen = false;
    }
  }
  return allOpen;
}

}  // namespace faprobe
