// Whole runs with --log: standard output as a log for today's tools. The
// log holds every line of the default output, converted, after a first
// line that says when the run was and by which version; a terminal is no
// place for it.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/visible_text.h"
#include "support/area_board.h"
#include "support/expected_output.h"
#include "support/pty_run.h"

namespace faprobe::test {
namespace {

// A title with a terminal sequence and an accented letter of code page 437
// in it, a file found and one missing: lines with the NUL after a path, the
// board's bytes and the summary's box.
void TitledBoard(AreaBoard& board) {
  board.Write(
      {{'A', "UTILS", "C:\\FILES\\UTILS", "Caf\x82 \x1b[2J tools", {"TOOL.ZIP", "GONE.ZIP"}},
       {'B', "MORE", "C:\\FILES\\MORE", "More\ttabs", {"MORE.ZIP"}}});
  board.PutDriveCFile("FILES/UTILS/TOOL.ZIP", "tool");
  board.PutDriveCFile("FILES/MORE/MORE.ZIP", "more");
}

// The lines of `output` cut at each `lineEnd`; text after the last one is
// a line too.
std::vector<std::string> LinesOf(const std::string& output, std::string_view lineEnd) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = output.find(lineEnd); end != std::string::npos;
       end = output.find(lineEnd, start)) {
    lines.push_back(output.substr(start, end - start));
    start = end + lineEnd.size();
  }
  if (start < output.size()) lines.push_back(output.substr(start));
  return lines;
}

// A line of the default output as the log is to hold it: the NUL a blank,
// every other byte as the report writes the board's texts.
std::string AsLogLine(std::string line) {
  for (char& c : line) {
    if (c == '\0') c = ' ';
  }
  return VisibleCp437(line);
}

struct LogCase {
  const char* name;
  std::function<void(AreaBoard&)> make;
  std::vector<std::string> arguments;
  std::string input;
  int exitCode;
};

TEST(LogRunTest, TheLogHoldsEveryLineOfTheDefaultOutputConverted) {
  const LogCase cases[] = {
      {"completed with sizes and stamps", TitledBoard, {"/S ", "/D "}, NoEscapeKeys(), 0},
      {"stopped with ESC", TitledBoard, {}, "xx\x1b", 0},
      {"areas from the prompt",
       [](AreaBoard& board) {
         TitledBoard(board);
         WriteFile(board.bbs / "DBGROUP.CFG", "");  // no group: the prompt asks
       },
       {},
       "a,b\r\x1b[1mAB\r" + NoEscapeKeys(),
       0},
      {"Ctrl+C at the prompt: the last line has no line end",
       [](AreaBoard& board) {
         TitledBoard(board);
         WriteFile(board.bbs / "DBGROUP.CFG", "");
       },
       {},
       "ab\x03",
       0},
      {"the error report",
       [](AreaBoard& board) {
         TitledBoard(board);
         fs::remove(board.bbs / "DATA" / "MORE.DAT");
         fs::create_directory(board.bbs / "DATA" / "MORE.DAT");
       },
       {},
       NoEscapeKeys(),
       255},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.name);
    AreaBoard plainBoard;
    c.make(plainBoard);
    const ProgramRun plain = plainBoard.Run(c.arguments, c.input);
    AreaBoard logBoard;
    c.make(logBoard);
    std::vector<std::string> logArguments = c.arguments;
    logArguments.insert(logArguments.begin(), "--log");
    const ProgramRun log = logBoard.Run(logArguments, c.input);
    EXPECT_EQ(plain.exitCode, c.exitCode);
    EXPECT_EQ(log.exitCode, c.exitCode);

    // Text for every tool: no NUL, no CR, no control byte but the line feeds.
    for (const char byte : log.output) {
      const auto u = static_cast<unsigned char>(byte);
      ASSERT_TRUE(u == '\n' || (u >= 0x20 && u != 0x7F)) << "byte " << static_cast<int>(u);
    }
    ASSERT_TRUE(log.output.ends_with("\n")) << "every line ends, the last one too";
    std::vector<std::string> logLines = LinesOf(WithElapsedMasked(log.output), "\n");
    ASSERT_FALSE(logLines.empty());
    logLines.erase(logLines.begin());  // the first line, below
    std::vector<std::string> expected;
    for (const std::string& line : LinesOf(WithElapsedMasked(plain.output), kLineEnd)) {
      expected.push_back(AsLogLine(line));
    }
    EXPECT_EQ(logLines, expected);
    EXPECT_EQ(log.errors.empty(), plain.errors.empty());
  }
}

// What a reader of the log sees of the board's texts and of the box.
TEST(LogRunTest, TheBoardsTextsAreEscapedAndTheBoxIsDrawnInUnicode) {
  AreaBoard board;
  TitledBoard(board);
  const ProgramRun run = board.Run({"--log"}, NoEscapeKeys());
  EXPECT_EQ(run.exitCode, 0);
  for (const std::string& piece : {
           std::string("Working on: Caf\xC3\xA9 \\x1B[2J tools"),
           std::string("Working on: More\\x09tabs"),
           std::string("  Found     C:\\FILES\\UTILS\\TOOL.ZIP  "),
           std::string("Found: DBGROUP.CFG \n"),
           std::string("\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90"),  // the box's corner
           std::string("\xE2\x95\x9D\n"),
       }) {
    EXPECT_NE(run.output.find(piece), std::string::npos) << piece;
  }
}

// The seconds since 1970 of a local time with its offset.
std::time_t MomentOf(const std::smatch& m) {
  std::tm parts{};
  parts.tm_year = std::stoi(m[1]) - 1900;
  parts.tm_mon = std::stoi(m[2]) - 1;
  parts.tm_mday = std::stoi(m[3]);
  parts.tm_hour = std::stoi(m[4]);
  parts.tm_min = std::stoi(m[5]);
  parts.tm_sec = std::stoi(m[6]);
  const int offset = (std::stoi(m[8]) * 60 + std::stoi(m[9])) * 60 * (m[7] == "-" ? -1 : 1);
  return timegm(&parts) - offset;
}

TEST(LogRunTest, TheFirstLineIsTheLocalTimeWithItsOffsetAndTheVersion) {
  struct Case {
    std::string tz;
    std::string offset;
  };
  const Case cases[] = {{"UTC0", "+00:00"}, {"XYZ-5:30", "+05:30"}, {"ABC+3", "-03:00"}};
  const std::regex firstLine(
      "([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})([+-])([0-9]{2}):([0-9]{2})"
      " faprobe 6\\.10b\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    AreaBoard board;
    TitledBoard(board);
    WriteFile(board.root.path / "input", NoEscapeKeys());
    const std::time_t before = std::time(nullptr);
    const ProgramRun run = RunFaprobe(board.bbs, {"--log"}, board.root.path / "input",
                                      {"TZ=" + c.tz, "FAPROBE_DRIVE_C=" + board.driveC.string()});
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(run.exitCode, 0);
    const std::string first = run.output.substr(0, run.output.find('\n') + 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(first, m, firstLine)) << first;
    EXPECT_EQ(first.substr(19, 6), c.offset);
    const std::time_t moment = MomentOf(m);
    EXPECT_GE(moment, before);
    EXPECT_LE(moment, after);
    // The banner follows; the default output has no such line.
    EXPECT_TRUE(run.output.substr(first.size()).starts_with("        FAPROBE v6.10b"));
  }
}

TEST(LogRunTest, OnATerminalTheLogIsRefusedBeforeAnythingHappens) {
  for (const std::vector<std::string>& environment :
       {std::vector<std::string>{}, std::vector<std::string>{"TERM=dumb"}}) {
    SCOPED_TRACE(environment.empty() ? "xterm" : environment.front());
    AreaBoard board;
    TitledBoard(board);
    const auto before = board.Files();
    std::vector<std::string> all = BoardEnvironment(board);
    all.insert(all.end(), environment.begin(), environment.end());
    const PtyRun run = RunOnPty(board.bbs, {"/S ", "--log"}, all, {});
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.errors,
              "faprobe: --log is for a file or a pipe, and standard output is a terminal: "
              "redirect it (as in >>faprobe.log) or leave --log out; see faprobe --help\n");
    EXPECT_EQ(run.output, "");  // no banner, not even a cleared screen: no run
    EXPECT_TRUE(run.modesGivenBack);
    EXPECT_EQ(board.Files(), before);
  }
}

}  // namespace
}  // namespace faprobe::test
