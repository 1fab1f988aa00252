#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "console/format.h"
#include "console/program_end.h"
#include "console/redirected_output.h"
#include "support/raised_error.h"
#include "support/redirected_console.h"
#include "terminal/standard_streams.h"

namespace faprobe {
namespace {

using test::RedirectedConsole;

// TERM decides whether a terminal is drawn on: "dumb" gets the plain text
// on every host; no TERM at all gets it where TERM names the terminal, not
// on a Windows console, which sets none and takes VT sequences by itself.
TEST(TerminalLookTest, TermDumbIsPlainAndNoTermIsPlainWhereTermNamesTheTerminal) {
#ifdef _WIN32
  constexpr bool kNoTermIsPlain = false;
#else
  constexpr bool kNoTermIsPlain = true;
#endif
  EXPECT_TRUE(TerminalLookFor("dumb", nullptr).plain);
  EXPECT_FALSE(TerminalLookFor("xterm", nullptr).plain);
  EXPECT_EQ(TerminalLookFor(nullptr, nullptr).plain, kNoTermIsPlain);
  EXPECT_EQ(TerminalLookFor("", nullptr).plain, kNoTermIsPlain);
  EXPECT_TRUE(TerminalLookFor("xterm", "1").noColor);
  EXPECT_FALSE(TerminalLookFor("xterm", "").noColor);
}

class RedirectedConsoleTest : public ::testing::Test {
 protected:
  void Start(std::string_view input, OutputForm form = OutputForm::kScreenText) {
    console_ = test::StartRedirectedConsole(input, form);
  }
  std::string Output() { return test::RedirectedOutputOf(console_); }
  void TearDown() override { test::StopRedirectedConsole(console_); }
  RedirectedConsole console_;
};

TEST_F(RedirectedConsoleTest, ReadLineAnswers) {
  struct Case {
    std::string_view name;
    std::string input;
    std::string answer;
    std::string output;
  };
  const Case cases[] = {
      {"blanks around", "  fgh  \r", "fgh", "?   fgh  \r\n"},
      {"comma refused, then asked again", "F,G\rFG\r", "FG",
       "? F,G\r\n\r\nRedo from start\r\n? FG\r\n"},
      {"quoted comma", "\"F,G\"\r", "F,G", "? \"F,G\"\r\n"},
      {"Enter alone", "\r", "", "? \r\n"},
      {"line feeds ignored", "\na\nb\r\n", "ab", "? ab\r\n"},
      {"backspace",
       "abc\x08"
       "d\r",
       "abd", "? abd\r\n"},
      {"backspace at the start", "\x08\x08x\r", "x", "? x\r\n"},
      {"escape erases the line", "abc\x1bxy\r", "xy", "? xy\r\n"},
      {"case and bytes kept", "Mixed\xe9 Case\r", "Mixed\xe9 Case", "? Mixed\xe9 Case\r\n"},
      {"over 255 dropped", std::string(300, 'x') + "\r", std::string(255, 'x'),
       "? " + std::string(255, 'x') + "\r\n"},
  };
  for (const Case& c : cases) {
    Start(c.input);
    const LineInput line = ReadLine();
    EXPECT_EQ(line.stop, InputStop::kNone) << c.name;
    EXPECT_EQ(line.answer, c.answer) << c.name;
    EXPECT_EQ(Output(), c.output) << c.name;
    TearDown();
  }
}

TEST_F(RedirectedConsoleTest, ReadLineAtEndOfInputIsError62) {
  for (const std::string_view input : {"", "abc"}) {
    Start(input);
    EXPECT_EQ(test::RaisedError([] { ReadLine(); }), 62) << "[" << input << "]";
    TearDown();
  }
}

TEST_F(RedirectedConsoleTest, CtrlCInReadLineIsTheBreakEnd) {
  Start(
      "ab\x03"
      "cd\r");
  EXPECT_EQ(ReadLine().stop, InputStop::kBreak);
  EXPECT_EQ(FinishBreak(), 0);
  // No key wait with redirected handles; the input after the break is left.
  // The typed line reaches the output only when Enter finishes it.
  EXPECT_EQ(Output(), "? *Break*");
}

TEST_F(RedirectedConsoleTest, PollKeyGivesBytesThenTheEndOfInput) {
  Start(std::string("a\x1b\0", 3));
  for (const std::string& key : {std::string("a"), std::string("\x1b"), std::string(1, '\0')}) {
    const PolledKey polled = PollKey();
    EXPECT_EQ(polled.stop, InputStop::kNone);
    EXPECT_EQ(polled.key, key);
  }
  for (int again = 0; again < 2; ++again) {  // the end stays the end
    const PolledKey polled = PollKey();
    EXPECT_EQ(polled.stop, InputStop::kInputEnded);
    EXPECT_EQ(polled.key, "");
  }
  EXPECT_EQ(Output(), "");
}

// --no-input: the polls see no key, the waits for a key do not wait, and
// the line input has no input to read; standard input is never read, so
// its first byte is still the next one after all of them.
TEST_F(RedirectedConsoleTest, WithNoInputNoKeyIsSeenAndNothingIsRead) {
  console_ = test::StartRedirectedConsole(
      "\x1b"
      "FG\r",
      OutputForm::kScreenText, KeyInput::kNone);
  EXPECT_TRUE(ConsoleInputRedirected());
  for (int poll = 0; poll < 3; ++poll) {
    const PolledKey polled = PollKey();
    EXPECT_EQ(polled.stop, InputStop::kNone);
    EXPECT_EQ(polled.key, "");
  }
  ConsoleWaitForKey();
  ConsoleDrainKeys();
  EXPECT_EQ(test::RaisedError([] { ReadLine(); }), 62);
  EXPECT_EQ(Output(), "") << "the prompt's \"? \" is not written";
  char first = 0;
  int err = 0;
  EXPECT_EQ(ReadSome(StreamOnDescriptor(console_.inputFd), &first, 1, err), 1);
  EXPECT_EQ(first, '\x1b');
}

TEST_F(RedirectedConsoleTest, WriteTextFitRuleUsesOutputColumn) {
  Start("");
  ClearScreen();  // writes nothing
  WriteText(std::string(60, 'a'), false);
  WriteText(std::string(20, 'b'), false);  // from column 61: fits
  WriteText("c", false);                   // column 81: a new line first
  WriteText("", true);
  WriteText(std::string(69, 'd'), false);
  WriteText(std::string(20, 'e'), false);  // from column 70: a new line first
  WriteText("", true);
  WriteText("\t", false);                  // column 9
  WriteText(std::string(72, 'f'), false);  // fits exactly
  WriteText("\t", false);                  // column 81: a new line first, then column 9
  WriteText(std::string(73, 'g'), true);   // one too many: a new line first
  WriteText(std::string(75, 'h'), false);
  WriteFormatted("#####", int16_t{42}, true);  // no fit rule for formatted items
  WriteText("x\ny", true);
  SetColor(12);
  ClearScreen();
  EXPECT_EQ(Output(), std::string(60, 'a') + std::string(20, 'b') + "\r\nc\r\n" +
                          std::string(69, 'd') + "\r\n" + std::string(20, 'e') + "\r\n\t" +
                          std::string(72, 'f') + "\r\n\t\r\n" + std::string(73, 'g') + "\r\n" +
                          std::string(75, 'h') + "   42\r\nx\r\ny\r\n");
}

// A text field goes to redirected output as its rendering would, byte for
// byte and column for column: cut to the field or filled with blanks, its
// line ends and tabs by the byte rules, and the literal texts around it
// (one with a tab, which takes the rules too). The texts written after
// each field show where the field left the column.
TEST_F(RedirectedConsoleTest, ATextFieldIsWrittenAsItsRendering) {
  constexpr std::string_view kFormats[] = {" \\    \\|", "\t\\  \\ \\"};
  const std::string_view texts[] = {"",
                                    "ab",
                                    "abcdef",
                                    "abcdefgh",
                                    "a\tb",
                                    "a\nb",
                                    "a\rb",
                                    "\tabcde",
                                    std::string_view("x\0y", 3),
                                    "\x82\x1B",
                                    std::string_view("\0\0", 2)};
  std::string written[2];
  for (int way = 0; way < 2; ++way) {
    Start("");
    for (const std::string_view format : kFormats) {
      const ParsedFormat parsed = ParseFormat(format);
      for (const std::string_view text : texts) {
        // Texts that fit exactly, or by one too many, from the column the
        // field leaves on each format's line.
        for (const std::size_t length :
             {std::size_t{72}, std::size_t{73}, std::size_t{66}, std::size_t{67}}) {
          if (way == 0) {
            WriteFormatted(parsed, text, false);
          } else {
            WriteText(RenderFormatted(format, text), false);
          }
          WriteText(std::string(length, 'z'), true);
        }
      }
    }
    written[way] = Output();
    test::StopRedirectedConsole(console_);
  }
  EXPECT_EQ(written[0], written[1]);
  EXPECT_NE(written[0].find(" a\r\nb   |"), std::string::npos);
}

// The log form writes the lines of the screen's text, converted: the fit
// rule, the line ends inside a text and the ends' raw bytes all give the
// same lines as they do there.
TEST_F(RedirectedConsoleTest, LogFormWritesTheSameLinesConverted) {
  const std::string end(kHostLineEnd);
  Start("", OutputForm::kLog);
  WriteLogLine("2026-12-31T03:30:00+01:00 faprobe 6.10b");
  WriteText(std::string("Found: DBGROUP.CFG\0", 19), true);
  WriteText("Working on: Evil\x1b[2J", true);
  WriteText("a\nb\rc", true);
  WriteText("\xC9\xCD\xBB", true);
  WriteText(std::string(60, 'a'), false);
  WriteText(std::string(30, 'b'), false);  // from column 61: a new line first
  WriteText("\t", true);
  ConsoleFlush();  // as the ends of the program do before their raw bytes
  ConsoleWriteRaw("\r\nPath not found in module FAPR610B at address 0000:0000\r\n");
  EXPECT_EQ(Output(), "2026-12-31T03:30:00+01:00 faprobe 6.10b" + end + "Found: DBGROUP.CFG " +
                          end + "Working on: Evil\\x1B[2J" + end + "a" + end + "b" + end + "c" +
                          end + "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97" + end +
                          std::string(60, 'a') + end + std::string(30, 'b') + "\\x09" + end + end +
                          "Path not found in module FAPR610B at address 0000:0000" + end);
}

TEST_F(RedirectedConsoleTest, TheScreenTextFormHasNoLogLine) {
  Start("");
  WriteLogLine("2026-12-31T03:30:00+01:00 faprobe 6.10b");
  WriteText("a", false);
  ConsoleEndLastLine();
  EXPECT_EQ(Output(), "a");
}

// A log that runs are appended to needs every line whole: a break (or a
// signal at the prompt) leaves the last line open, and its end closes it.
TEST_F(RedirectedConsoleTest, LogFormEndsTheLastLineAtTheEnd) {
  const std::string end(kHostLineEnd);
  Start(
      "ab\x03"
      "cd\r",
      OutputForm::kLog);
  EXPECT_EQ(ReadLine().stop, InputStop::kBreak);
  EXPECT_EQ(FinishBreak(), 0);
  EXPECT_EQ(Output(), "? *Break*" + end);
  ConsoleEndLastLine();  // once is enough
  EXPECT_EQ(Output(), "? *Break*" + end);
  TearDown();
  Start("", OutputForm::kLog);
  WriteText("done", true);
  EXPECT_EQ(FinishProgram(0), 0);
  EXPECT_EQ(Output(), "done" + end);
}

// A block of 64 KiB that ends between a line end's 13 and 10 still gives
// one line end.
TEST_F(RedirectedConsoleTest, LogFormKeepsALineEndWholeAcrossBlocks) {
  const std::string end(kHostLineEnd);
  Start("", OutputForm::kLog);
  WriteText(std::string(kRedirectedBlock - 1, 'x'), true);
  WriteText(std::string(kRedirectedBlock, '\xCD'), true);
  EXPECT_EQ(
      Output(), std::string(kRedirectedBlock - 1, 'x') + end + [] {
        std::string bar;
        for (std::size_t i = 0; i < kRedirectedBlock; ++i) bar += "\xE2\x95\x90";
        return bar;
      }() + end);
}

TEST_F(RedirectedConsoleTest, SetColorRefusalNamesTheCaller) {
  Start("");
  // The call and the place it is compared with must share one line.
  // clang-format off
  const auto here = std::source_location::current(); const auto error = test::ErrorRaisedBy([] { SetColor(32); });
  // clang-format on
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 5);
  EXPECT_EQ(error->address.segment, ErrorAddressOf(here).segment);
  EXPECT_EQ(error->address.offset, ErrorAddressOf(here).offset);
  EXPECT_THROW(SetColor(7, 16), RunError);
  EXPECT_THROW(WriteFormatted("none", int16_t{1}, false), RunError);
  EXPECT_EQ(Output(), "");
}

}  // namespace
}  // namespace faprobe
