// --no-input: a run that never reads its standard input. Every key poll
// sees no key, whatever standard input is (the null device, a file or a
// pipe holding ESC, the terminal), so the scan goes to its end; on a
// terminal Ctrl+C still ends the run as SIGINT. A run that would have to
// ask for the areas ends at once, before it writes anything, with 64.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/area_board.h"
#include "support/expected_output.h"
#include "support/pty_run.h"

namespace faprobe::test {
namespace {

constexpr std::string_view kAreasNeeded =
    "faprobe: --no-input, and nothing chooses the areas to check: DBGROUP.CFG has no file-area "
    "group and the command line no area list; give the areas in parentheses, as in (FG), or an "
    "F group in DBGROUP.CFG; no area was checked and nothing was written\n";
constexpr std::string_view kOneMissing =
    "faprobe: warning: 1 of 2 files was missing, in 1 area; --report=FILE lists it\n";

// The utilities board with a DBGROUP.CFG that lists no file-area group: without an
// area list in parentheses the run would ask for the areas.
void UngroupedBoard(AreaBoard& board) {
  MakeUtilitiesBoard(board);
  WriteFile(board.bbs / "DBGROUP.CFG", "");
}

std::string CompletedScan(std::string_view foundAreas) {
  return RunStart(foundAreas) + UtilitiesScan() + Summary(1, 2, 1, 1);
}

enum class Input {
  kNullDevice,  // /dev/null: without the option, the end at the first poll
  kFile,        // a file holding `bytes`
  kPipe,        // a pipe holding `bytes`, whose other end the test keeps
};

struct NoInputCase {
  const char* name;
  std::function<void(AreaBoard&)> make;
  std::vector<std::string> arguments;  // after --no-input
  Input input;
  std::string bytes;
  int exitCode;        // without --strict
  int strictExitCode;  // with --strict
  std::string errors;
  std::string output;
  bool boardUnchanged;  // every file of the board as it was before the run
};

TEST(NoInputRunTest, NoKeyIsSeenAndARunThatWouldAskEndsWith64) {
  const std::string escapes = "\x1b\x1b\x1b";
  // What would answer the prompt, and then keys that are never ESC.
  const std::string answer = "A\r" + NoEscapeKeys();
  const NoInputCase cases[] = {
      {"/dev/null: the scan completes",
       MakeUtilitiesBoard,
       {},
       Input::kNullDevice,
       "",
       0,
       1,
       std::string(kOneMissing),
       CompletedScan("A"),
       false},
      {"ESC in a file is not seen",
       MakeUtilitiesBoard,
       {},
       Input::kFile,
       escapes,
       0,
       1,
       std::string(kOneMissing),
       CompletedScan("A"),
       false},
      {"ESC in a pipe is not read",
       MakeUtilitiesBoard,
       {},
       Input::kPipe,
       escapes,
       0,
       1,
       std::string(kOneMissing),
       CompletedScan("A"),
       false},
      {"the areas in parentheses: no prompt",
       UngroupedBoard,
       {"(a)"},
       Input::kNullDevice,
       "",
       0,
       1,
       std::string(kOneMissing),
       CompletedScan(""),
       false},
      {"no area source: 64, nothing asked or written",
       UngroupedBoard,
       {},
       Input::kFile,
       answer,
       64,
       64,
       std::string(kAreasNeeded),
       RunStart(""),
       true},
      {"no area source and no DATABASE.CFG: none created",
       [](AreaBoard& board) {
         UngroupedBoard(board);
         fs::remove(board.bbs / "DATABASE.CFG");
       },
       {},
       Input::kPipe,
       answer,
       64,
       64,
       std::string(kAreasNeeded),
       RunStart(""),
       true},
  };
  for (const NoInputCase& c : cases) {
    for (const bool strict : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (strict ? " --strict" : ""));
      AreaBoard board;
      c.make(board);
      const auto before = board.Files();
      const fs::path inputFile = board.root.path / "input";
      fs::path inputPath = "/dev/null";
      int pipeEnd = -1;
      if (c.input == Input::kFile) {
        WriteFile(inputFile, c.bytes);
        inputPath = inputFile;
      } else if (c.input == Input::kPipe) {
        // Opened for both ends, so the run's open does not wait for a
        // writer; what the run does not read stays in the pipe.
        ASSERT_EQ(mkfifo(inputFile.c_str(), 0600), 0);
        pipeEnd = open(inputFile.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(pipeEnd, 0);
        ASSERT_EQ(write(pipeEnd, c.bytes.data(), c.bytes.size()),
                  static_cast<ssize_t>(c.bytes.size()));
        inputPath = inputFile;
      }
      std::vector<std::string> arguments{"--no-input"};
      if (strict) arguments.push_back("--strict");
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      const ProgramRun run = RunFaprobe(board.bbs, arguments, inputPath, BoardEnvironment(board));
      EXPECT_EQ(run.exitCode, strict ? c.strictExitCode : c.exitCode);
      EXPECT_EQ(run.errors, c.errors);
      EXPECT_EQ(WithElapsedMasked(run.output), c.output);
      if (pipeEnd >= 0) {
        std::string left(c.bytes.size() + 1, '\0');
        const ssize_t got = read(pipeEnd, left.data(), left.size());
        close(pipeEnd);
        EXPECT_EQ(left.substr(0, got < 0 ? 0 : static_cast<std::size_t>(got)), c.bytes)
            << "the run read its standard input";
      }
      fs::remove(inputFile);
      if (c.boardUnchanged) {
        EXPECT_TRUE(board.Files() == before) << "a board file changed";
      } else {
        EXPECT_NE(board.DatabaseBytes("UTILS"), before.at("c/BBS/DATA/UTILS.DAT"))
            << "the scan wrote no record";
      }
    }
  }
}

// On the terminal: the keys typed on it stay its own. Ctrl+C interrupts the
// run as SIGINT (130), ESC is not seen, and a run that would ask for the
// areas does not wait at the prompt; the terminal's modes come back as they
// were.
TEST(NoInputRunTest, OnATerminalCtrlCEndsTheRunAndEscIsNotSeen) {
  struct Case {
    const char* name;
    off_t walk;  // records of DATABASE.CFG walked before the area
    std::string key;
    bool ungrouped;  // DBGROUP.CFG lists no file-area group
    int exitCode;
    bool scanned;  // the area was checked, its record written
  };
  // The long walk takes minutes: only the interrupt key ends it. The short
  // one outlasts several ESC keys typed during it.
  const Case cases[] = {
      {"Ctrl+C during the walk", 100'000'000, "\x03", false, 130, false},
      {"ESC during the walk", 1'000'000, "\x1b", false, 0, true},
      {"no area source", 0, "A\r", true, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool noInput : {true, false}) {
      // Without the option the same keys are seen: the walk is long enough
      // for them to arrive while the run reads keys.
      if (!noInput && c.key != "\x1b") continue;
      Board board;
      MakeWalkBoard(board, c.walk, WalkedFile::kDatabaseCfg);
      if (c.ungrouped) WriteFile(board.bbs / "DBGROUP.CFG", "");
      const std::string before = ReadFile(board.bbs / "DATA" / "MAIN.DAT");
      PtyScript script;
      script.keyAfter = "FAPROBE v";
      script.key = c.key;
      std::vector<std::string> arguments;
      if (noInput) arguments.push_back("--no-input");
      const PtyRun run = RunOnPty(board.bbs, arguments, BoardEnvironment(board), script, 30);
      EXPECT_EQ(run.termSignal, 0);
      EXPECT_TRUE(run.modesGivenBack);
      EXPECT_TRUE(run.cursorShown) << "the terminal is given back";
      const bool scanned = ReadFile(board.bbs / "DATA" / "MAIN.DAT") != before;
      if (noInput) {
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(scanned, c.scanned);
        EXPECT_EQ(run.output.find("Enter file area identifiers"), std::string::npos);
      } else {
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_FALSE(scanned) << "ESC did not stop the walk without --no-input: the test's walk "
                                 "is too short for this machine";
      }
    }
  }
}

}  // namespace
}  // namespace faprobe::test
