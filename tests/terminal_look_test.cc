// What TERM and NO_COLOR make of the bytes a terminal receives: a terminal
// that takes no escape sequence (TERM=dumb, or no TERM) gets the plain
// bytes of redirected output and still gives the keys; NO_COLOR sends no
// colour code at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/board_builder.h"
#include "support/expected_output.h"
#include "support/pty_run.h"

namespace faprobe::test {
namespace {

// The parameters of every SGR sequence (ESC [ ... m) in `bytes`, each as
// written, in order.
std::vector<std::string> SgrParameters(const std::string& bytes) {
  std::vector<std::string> parameters;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::string list = bytes.substr(at + 2, end - at - 2);
    std::size_t start = 0;
    for (;;) {
      const std::size_t semicolon = list.find(';', start);
      parameters.push_back(list.substr(start, semicolon - start));
      if (semicolon == std::string::npos) break;
      start = semicolon + 1;
    }
  }
  return parameters;
}

// A terminal sends LF on as CR LF (its output processing stays on), so a
// line end CR LF of the program arrives as CR CR LF.
std::string AsATerminalPassesItOn(const std::string& bytes) {
  std::string passed;
  for (const char c : bytes) {
    if (c == '\n') passed += '\r';
    passed += c;
  }
  return passed;
}

void SmallBoard(AreaBoard& board) {
  board.Write({{'A', "UTILS", "C:\\FILES\\UTILS", "Utilities", {"TOOL.ZIP"}}});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
}

TEST(TerminalLookTest, APlainTerminalGetsTheRedirectedBytesAndNoEscapeSequence) {
  for (const char* term : {"TERM=dumb", "TERM", "TERM="}) {
    SCOPED_TRACE(term);
    AreaBoard board;
    SmallBoard(board);
    std::vector<std::string> environment = BoardEnvironment(board);
    environment.emplace_back(term);
    const PtyRun run = RunOnPty(board.bbs, {"/S "}, environment, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "an escape sequence was sent";
    EXPECT_TRUE(run.modesGivenBack);

    AreaBoard redirected;
    SmallBoard(redirected);
    const ProgramRun plain = redirected.Run({"/S "}, NoEscapeKeys());
    EXPECT_EQ(WithElapsedMasked(run.output),
              AsATerminalPassesItOn(WithElapsedMasked(plain.output)));
    EXPECT_EQ(board.DatabaseBytes("UTILS"), redirected.DatabaseBytes("UTILS"));
  }
}

TEST(TerminalLookTest, APlainTerminalStillGivesTheKeys) {
  // ESC typed on the terminal stops the scan, as on any terminal: --strict
  // tells the stop (3) from a completed run.
  Board board;
  MakeBigAreaBoard(board, 100000);
  std::vector<std::string> environment = BoardEnvironment(board);
  environment.emplace_back("TERM=dumb");
  PtyScript script;
  script.keyAfter = "  Found    ";
  script.key = "\x1b";
  const PtyRun run = RunOnPty(board.bbs, {"--strict"}, environment, script);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output.find("ran to completion"), std::string::npos);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_TRUE(run.modesGivenBack);
}

TEST(TerminalLookTest, NoColorSendsNoColourCode) {
  struct Case {
    const char* noColor;
    bool colours;  // whether colour codes are sent
  } cases[] = {{"NO_COLOR=1", false}, {"NO_COLOR=", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noColor);
    AreaBoard board;
    SmallBoard(board);
    std::vector<std::string> environment = BoardEnvironment(board);
    environment.emplace_back(c.noColor);
    const PtyRun run = RunOnPty(board.bbs, {}, environment, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("FAPROBE v6.10b"), std::string::npos);
    const std::vector<std::string> parameters = SgrParameters(run.output);
    ASSERT_FALSE(parameters.empty()) << "the screen is drawn with attributes all the same";
    bool colour = false;
    for (const std::string& parameter : parameters) {
      // 0 resets, 1 is bold, 5 blink and 7 reverse; everything else here
      // sets a colour.
      if (parameter != "0" && parameter != "1" && parameter != "5" && parameter != "7") {
        colour = true;
      }
    }
    EXPECT_EQ(colour, c.colours);
  }
}

}  // namespace
}  // namespace faprobe::test
