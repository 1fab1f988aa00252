/*
 * Checks that written text gathers in a RedirectedOutput's buffer, a lone line feed or carriage
 * return becoming CR LF, while outputColumn follows the column where the next character goes. The
 * byte rules are read straight from buffer and column, with no flush. The remaining tests put a
 * real descriptor behind the stream and look at what RedirectedFlush leaves in the file, or at the
 * error number it raises.
 */
#include "console/redirected_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "base/error.h"
#include "support/raised_error.h"
#include "terminal/standard_streams.h"

namespace faprobe {
namespace {

TEST(RedirectedOutput, ByteRulesAndOutputColumn) {
  struct Case {
    std::string_view name;
    std::string text;
    std::string bytes;
    int column;
  };
  // Columns count from 1, so "abc" ends at 4. A tab goes to the next of 9, 17, 25: after "a" from
  // 2 to 9, after eight letters from 9 to 17. The text with a NUL gives its length, 7, since a
  // plain literal would end there.
  const Case cases[] = {
      {"plain", "abc", "abc", 4},
      {"line feed inside", "a\nb", "a\r\nb", 2},
      {"carriage return inside", "a\rb", "a\r\nb", 2},
      {"home and form feed",
       "ab\x0b"
       "c\x0c",
       "ab\x0b"
       "c\x0c",
       1},
      {"tab", "a\t", "a\t", 9},
      {"tab at a stop", "abcdefgh\t", "abcdefgh\t", 17},
      {"raw controls and NUL", std::string("\x07\x1b[2J\0\xff", 7),
       std::string("\x07\x1b[2J\0\xff", 7), 8},
      {"no wrapping", std::string(100, 'x'), std::string(100, 'x'), 101},
      {"tabs between runs", "abc\tdefghij\tk\n\tz", "abc\tdefghij\tk\r\n\tz", 10},
  };
  for (const Case& c : cases) {
    RedirectedOutput out;
    RedirectedWrite(out, c.text);
    EXPECT_EQ(out.buffer, c.bytes) << c.name;
    EXPECT_EQ(out.outputColumn, c.column) << c.name;
  }
  RedirectedOutput out;
  RedirectedWrite(out, "ab");
  RedirectedLineEnd(out);
  EXPECT_EQ(out.buffer, "ab\r\n");
  EXPECT_EQ(out.outputColumn, 1);
}

// Plain bytes are copied in runs; every byte value at every place of a
// run must still follow its rule.
TEST(RedirectedOutput, EveryByteAtEveryPlaceOfARun) {
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    for (std::size_t at = 0; at < 20; ++at) {
      std::string text(20, 'x');
      text[at] = byte;
      std::string want = text.substr(0, at);
      int column = 1 + static_cast<int>(at);
      if (value == 10 || value == 13) {
        want += "\r\n";
        column = 1;
      } else {
        want += byte;
        // `column` is still the byte's own place here. A tab at column 10 gives 10 + 8 - 9 % 8 =
        // 17.
        column = value == 11 || value == 12 ? 1
                 : value == 9               ? column + 8 - (column - 1) % 8
                                            : column + 1;
      }
      want += text.substr(at + 1);
      column += static_cast<int>(text.size() - at - 1);
      RedirectedOutput out;
      RedirectedWrite(out, text);
      ASSERT_EQ(out.buffer, want) << "byte " << value << " at " << at;
      ASSERT_EQ(out.outputColumn, column) << "byte " << value << " at " << at;
    }
  }
}

TEST(RedirectedOutput, FlushWritesEverythingToTheDescriptor) {
  char name[] = "/tmp/faprobe-redirected-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  RedirectedOutput out{StreamOnDescriptor(fd), {}, 1, {}};
  const std::string line(999, 'q');
  std::string want;
  for (int i = 0; i < 200; ++i) {  // more than one block
    RedirectedWrite(out, line);
    RedirectedLineEnd(out);
    want += line + "\r\n";
  }
  // 200 lines of 1001 bytes went in, so less than a block left here shows that the writes
  // themselves passed output on before the flush.
  EXPECT_LT(out.buffer.size(), kRedirectedBlock);
  RedirectedFlush(out);
  EXPECT_TRUE(out.buffer.empty());
  // One byte more than expected, so a file that is too long shows in pread's count.
  std::string got(want.size() + 1, '\0');
  EXPECT_EQ(pread(fd, got.data(), got.size(), 0), static_cast<ssize_t>(want.size()));
  got.resize(want.size());
  EXPECT_EQ(got, want);
  close(fd);
  unlink(name);
}

TEST(RedirectedOutput, ClosedPipeIsDeviceIoError) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  // With the read end closed, the default action of SIGPIPE would kill the test process; ignored,
  // the write fails with EPIPE instead.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  RedirectedOutput out{StreamOnDescriptor(fds[1]), {}, 1, {}};
  RedirectedWrite(out, "lost");
  EXPECT_EQ(test::RaisedError([&] { RedirectedFlush(out); }), 57);
  // A failed flush still empties the buffer, so the lost text is not tried again.
  EXPECT_TRUE(out.buffer.empty());
  std::signal(SIGPIPE, previous);
  close(fds[1]);
}

TEST(RedirectedOutput, FullDiskIsDiskFull) {
  const int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  // The buffer starts with a byte in it so that the flush has something to write; /dev/full
  // refuses it with ENOSPC.
  RedirectedOutput out{StreamOnDescriptor(fd), "x", 1, {}};
  EXPECT_EQ(test::RaisedError([&] { RedirectedFlush(out); }), 61);
  close(fd);
}

}  // namespace
}  // namespace faprobe
