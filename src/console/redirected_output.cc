#include "console/redirected_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "dos/host_error.h"

namespace faprobe {

namespace {

constexpr int kTabWidth = 8;

void Append(RedirectedOutput& out, uint8_t byte) {
  switch (byte) {
    case 10:
    case 13:
      out.buffer.append("\r\n");
      out.outputColumn = 1;
      break;
    case 11:
    case 12:
      out.buffer.push_back(static_cast<char>(byte));
      out.outputColumn = 1;
      break;
    case 9:
      out.buffer.push_back('\t');
      out.outputColumn += kTabWidth - (out.outputColumn - 1) % kTabWidth;
      break;
    default:
      out.buffer.push_back(static_cast<char>(byte));
      ++out.outputColumn;
      break;
  }
}

}  // namespace

void RedirectedWrite(RedirectedOutput& out, std::string_view text, std::source_location where) {
  for (const char c : text) Append(out, static_cast<uint8_t>(c));
  if (out.buffer.size() >= kRedirectedBlock) RedirectedFlush(out, where);
}

void RedirectedLineEnd(RedirectedOutput& out, std::source_location where) {
  Append(out, 13);
  if (out.buffer.size() >= kRedirectedBlock) RedirectedFlush(out, where);
}

void RedirectedFlush(RedirectedOutput& out, std::source_location where) {
  const int err = RedirectedFlushQuietly(out);
  if (err != 0) RaiseHostError(err, where);
}

int RedirectedFlushQuietly(RedirectedOutput& out) noexcept {
  if (out.buffer.empty()) return 0;
  const int err = WriteAllBytes(out.fd, out.buffer);
  out.buffer.clear();
  return err;
}

int WriteAllBytes(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace faprobe
