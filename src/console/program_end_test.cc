/*
 * Pins the text of the error report, the addresses that stand for call sites, and what FinishAbort
 * and FinishProgram write and return. The report and address tests compare plain values; the tests
 * of the ends start a console on redirected streams, write through WriteText, call the end and
 * then check its exit code.
 */
#include "console/program_end.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <source_location>
#include <string>

#include "console/console.h"
#include "support/raised_error.h"
#include "support/redirected_console.h"
#include "terminal/standard_streams.h"

namespace faprobe {
namespace {

// The default argument is evaluated at the caller, so the result is the place of the call to Here,
// not a place inside it.
std::source_location Here(std::source_location where = std::source_location::current()) {
  return where;
}

TEST(ProgramEnd, ErrorReportLines) {
  struct Case {
    int number;
    ErrorAddress address;
    std::string_view line;
  };
  // Addresses are padded to four upper-case digits, so {1, 2} prints as 0001:0002. The numbers 1,
  // 8, 12 and 255 share one message.
  const Case cases[] = {
      {76, {0x2A4C, 0x06E0}, "Path not found in module FAPR610B at address 2A4C:06E0"},
      {62, {0x0000, 0xFFFF}, "Input past end of file in module FAPR610B at address 0000:FFFF"},
      {1, {0x00AB, 0x0C0D}, "Unprintable error in module FAPR610B at address 00AB:0C0D"},
      {8, {1, 2}, "Unprintable error in module FAPR610B at address 0001:0002"},
      {12, {1, 2}, "Unprintable error in module FAPR610B at address 0001:0002"},
      {255, {1, 2}, "Unprintable error in module FAPR610B at address 0001:0002"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorReportText(RunError{c.number, c.address}),
              "\r\n" + std::string(c.line) + "\r\n");
  }
}

TEST(ProgramEnd, ErrorAddressNamesTheCallSite) {
  const std::source_location first = Here();
  const std::source_location second = Here();
  const auto same = [](std::source_location a, std::source_location b) {
    const ErrorAddress x = ErrorAddressOf(a);
    const ErrorAddress y = ErrorAddressOf(b);
    return x.segment == y.segment && x.offset == y.offset;
  };
  EXPECT_FALSE(same(first, second));
  // One call site passed twice in a loop must give one address, unlike the two calls above, which
  // stand on different lines.
  std::source_location repeated[2];
  for (auto& where : repeated) where = Here();
  EXPECT_TRUE(same(repeated[0], repeated[1]));
}

// Call sites at fixed places (defined at the end of this file): the
// address of each is the same in every build, and a file's directories do
// not count.
std::source_location AtPlaceLine1000();
std::source_location AtPlaceLine1001();
std::source_location AtPlaceLine1000InADirectory();
std::source_location AtOtherLine1000();

TEST(ProgramEnd, ErrorAddressOfAFixedPlaceIsTheSameInEveryBuild) {
  struct Case {
    std::source_location where;
    uint16_t segment;
    uint16_t offset;
  };
  // The first and third rows expect equal addresses although their functions differ in name and in
  // the column of the call, so neither of these may enter the address.
  const Case cases[] = {
      {AtPlaceLine1000(), 0xC373, 0x346D},
      {AtPlaceLine1001(), 0x2A5D, 0xC498},
      {AtPlaceLine1000InADirectory(), 0xC373, 0x346D},
      {AtOtherLine1000(), 0x5084, 0xB85C},
  };
  for (const Case& c : cases) {
    const ErrorAddress address = ErrorAddressOf(c.where);
    EXPECT_EQ(address.segment, c.segment) << c.where.file_name() << ":" << c.where.line();
    EXPECT_EQ(address.offset, c.offset) << c.where.file_name() << ":" << c.where.line();
  }
  // The place is passed explicitly, so the raised error must carry the address of the first row
  // through to its report.
  const auto error = test::ErrorRaisedBy([&] { RaiseError(70, AtPlaceLine1000()); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 70);
  EXPECT_EQ(ErrorReportText(*error),
            "\r\nPermission denied in module FAPR610B at address C373:346D\r\n");
}

// The empty line in the expected text comes from the report's own leading line end. No key prompt
// follows it, because HitAnyKey returns at once when a standard handle is redirected.
TEST(ProgramEnd, FinishAbortWritesTheReportAfterTheOutput) {
  auto console = test::StartRedirectedConsole("keys left");
  WriteText("Working on: MAIN", true);
  EXPECT_EQ(FinishAbort(RunError{76, {0x2A4C, 0x06E0}}), 255);
  EXPECT_EQ(test::RedirectedOutputOf(console),
            "Working on: MAIN\r\n\r\nPath not found in module FAPR610B at address 2A4C:06E0\r\n");
  test::StopRedirectedConsole(console);
}

TEST(ProgramEnd, FinishProgramFlushesAndGivesTheExitCode) {
  auto console = test::StartRedirectedConsole("");
  WriteText("last line", true);
  EXPECT_EQ(FinishProgram(0), 0);
  EXPECT_EQ(test::RedirectedOutputOf(console), "last line\r\n");
  test::StopRedirectedConsole(console);
}

// Writes to /dev/full fail with a full-disk error, so the flush in FinishProgram raises and the
// end turns into FinishAbort. That is why 255 comes back although 0 was passed in; the report
// cannot be written either, and that second failure is swallowed.
TEST(ProgramEnd, OutputThatCannotBeWrittenIsNoNormalEnd) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ConsoleStartOn(StreamOnDescriptor(empty), StreamOnDescriptor(full));
  WriteText("lost", true);
  EXPECT_EQ(FinishProgram(0), 255);
  ConsoleStartOn(StreamOnDescriptor(empty), StreamOnDescriptor(empty));
  close(full);
  close(empty);
}

// The fixed places; nothing may follow them in this file, since #line
// renumbers the lines after it.
#line 1000 "place.cc"
std::source_location AtPlaceLine1000() { return std::source_location::current(); }
std::source_location AtPlaceLine1001() { return std::source_location::current(); }
#line 1000 "dir/sub/place.cc"
std::source_location AtPlaceLine1000InADirectory() { return std::source_location::current(); }
#line 1000 "other.cc"
std::source_location AtOtherLine1000() { return std::source_location::current(); }

}  // namespace
}  // namespace faprobe
