// Whole runs in a real terminal: an 80x25 tmux pane, read back cell by cell
// with its colours.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/board_builder.h"
#include "support/expected_records.h"
#include "support/record_check.h"
#include "support/tmux_pane.h"

namespace faprobe::test {
namespace {

using test::CapturePaneScreen;
using test::CapturePaneText;
using test::SendKeys;
using test::ShellQuoted;
using test::TmuxServer;
using test::VtCell;
using test::VtScreen;

constexpr const char* kSession = "run";

// The pane's row `rowNumber` (from 1), 80 cells.
std::vector<VtCell> PaneRow(VtScreen& screen, int rowNumber) {
  std::vector<VtCell> row;
  for (int c = 1; c <= screen.columns; ++c) row.push_back(test::VtCellAt(screen, rowNumber, c));
  return row;
}

// One screen row as expected: runs of text in their foreground colours.
struct Piece {
  std::vector<std::string> glyphs;
  int foreground;
};

Piece Text(std::string_view ascii, int foreground) {
  Piece run{{}, foreground};
  for (const char c : ascii) run.glyphs.emplace_back(1, c);
  return run;
}

Piece Repeated(const std::string& glyph, int count, int foreground) {
  return Piece{std::vector<std::string>(static_cast<std::size_t>(count), glyph), foreground};
}

// Compares a row of the pane with the runs: every glyph, and the colour of
// every cell that is not blank. The rest of the row must be blank.
void ExpectRow(const std::vector<VtCell>& row, const std::vector<Piece>& runs, int rowNumber) {
  std::size_t column = 0;
  for (const Piece& run : runs) {
    for (const std::string& glyph : run.glyphs) {
      ASSERT_LT(column, row.size());
      const VtCell& cell = row[column];
      EXPECT_EQ(cell.glyph, glyph) << "row " << rowNumber << " column " << column + 1;
      if (glyph != " ") {
        EXPECT_EQ(cell.foreground, run.foreground)
            << "row " << rowNumber << " column " << column + 1;
      }
      EXPECT_EQ(cell.background, 0) << "row " << rowNumber << " column " << column + 1;
      ++column;
    }
  }
  for (; column < row.size(); ++column) {
    EXPECT_EQ(row[column].glyph, " ") << "row " << rowNumber << " column " << column + 1;
  }
}

bool WaitForFile(const fs::path& path, int timeoutSeconds = 30) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(path) && fs::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The command of a pane: the program in `cwd` with `environment`, its exit
// code written to `exitFile`, then a wait so the pane keeps its screen.
std::string PaneCommand(const fs::path& cwd, const std::vector<std::string>& environment,
                        const std::string& program, const fs::path& exitFile) {
  std::string command = "cd " + ShellQuoted(cwd.string()) + " && env";
  for (const std::string& variable : environment) command += " " + ShellQuoted(variable);
  return command + " " + program + "; echo $? >" + ShellQuoted(exitFile.string()) + "; sleep 600";
}

class TerminalRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  void TearDown() override { test::StopTmuxServer(server); }

  void StartPane(const std::string& shellCommand) {
    test::StartTmuxServer(server, kSession, shellCommand);
  }
  bool WaitForText(std::string_view text) { return test::WaitForPaneText(server, kSession, text); }

  TmuxServer server;
};

TEST_F(TerminalRunTest, SampleBoardEndsWithTheSummaryScreen) {
  TempDir scratch;
  const fs::path exitFile = scratch.path / "exit";
  StartPane(PaneCommand(FAPROBE_SOURCE_DIR, {"TZ=UTC", std::string("FAPROBE=") + FAPROBE_BINARY},
                        "sample/run-sample.sh", exitFile));
  ASSERT_TRUE(WaitForFile(exitFile));
  EXPECT_EQ(ReadFile(exitFile), "0\n");

  VtScreen screen = CapturePaneScreen(server, kSession);
  std::vector<std::vector<VtCell>> rows;
  for (int r = 1; r <= screen.rows; ++r) rows.push_back(PaneRow(screen, r));
  const std::string vertical = "\u2551";
  const auto framed = [&](std::string_view inside) {
    return std::vector<Piece>{Repeated(vertical, 1, 15), Text(inside, 15),
                              Repeated(vertical, 1, 15)};
  };
  const auto centred = [](std::string_view text) {
    const std::size_t left = (77 - text.size()) / 2;
    return std::string(left, ' ') + std::string(text) + std::string(77 - left - text.size(), ' ');
  };
  const std::string elapsed =
      rows[8][19].glyph == " " && rows[8][23].glyph == "1" ? "    1" : "    0";
  const std::vector<std::vector<Piece>> expected = {
      {Repeated("\u2554", 1, 15), Repeated("\u2550", 77, 15), Repeated("\u2557", 1, 15)},
      framed(std::string(31, ' ') + "FAPROBE  v6.10b" + std::string(31, ' ')),
      framed(centred("Copyright (c) 2026 the FAPROBE developers")),
      framed(std::string(77, ' ')),
      framed(centred("FAPROBE developers, 1 Example Lane, Nowhere")),
      {Repeated("\u255A", 1, 15), Repeated("\u2550", 77, 15), Repeated("\u255D", 1, 15)},
      {},
      {},
      {Text("      Elapsed Time ", 15), Text(elapsed + " seconds", 7)},
      {Text("      Directories  ", 11), Text("    4", 7)},
      {Text("      Processed    ", 14), Text("    8 files.", 7)},
      {Text("      Found        ", 10), Text("    5 files.", 7)},
      {Text("      Missing      ", 12), Text("    2 files.", 7)},
      {},
      {Text("      FAPROBE ran to completion", 15)},
  };
  // The lines on standard error below the screen may have pushed its top
  // rows out of the pane: the screen is where its title row is.
  std::size_t titleRow = 0;
  while (titleRow + 1 < rows.size() && rows[titleRow][32].glyph != "F") ++titleRow;
  ASSERT_LE(titleRow, 1u);
  const std::size_t scrolled = 1 - titleRow;
  for (std::size_t row = scrolled; row < expected.size(); ++row) {
    ExpectRow(rows[row - scrolled], expected[row], static_cast<int>(row - scrolled + 1));
  }
  // Below the screen, the lines on standard error: the sample's warnings,
  // held to the end of the run, in their order.
  std::string below;
  for (std::size_t row = expected.size() - scrolled; row < rows.size(); ++row) {
    std::string text;
    for (const VtCell& cell : rows[row]) text += cell.glyph;
    below += text.substr(0, text.find_last_not_of(' ') + 1);
  }
  const std::size_t last = below.find("faprobe: warning: area U (The last record, never visited)");
  const std::size_t created = below.find("faprobe: warning: area U (New area, no database yet)");
  const std::size_t missing = below.find(
      "faprobe: warning: 2 of 7 files were missing, in 2 areas; --report=FILE lists them");
  EXPECT_EQ(last, 0u) << below;
  EXPECT_LT(last, created) << below;
  EXPECT_NE(created, std::string::npos) << below;
  EXPECT_LT(created, missing) << below;
  EXPECT_NE(missing, std::string::npos) << below;
  // The rows drop the blank where the line wraps.
  const std::size_t changes =
      below.find("faprobe: warning: since the last run that wrote these records: 2 newly");
  EXPECT_LT(missing, changes) << below;
  EXPECT_NE(below.find("5 sizes differ; --report=FILE lists them", changes), std::string::npos)
      << below;
}

// A small board with no file-area group: the operator types the areas.
struct PromptBoard : Board {
  PromptBoard() {
    MakeBoard(*this);
    WriteFile(bbs / "DBGROUP.CFG", GroupRecordBytes('G', 'F'));
    WriteFile(bbs / "SYSPATHS.CFG", SysPathsRecordBytes("C:\\BBS\\DATA"));
    WriteFile(bbs / "DATABASE.CFG",
              Joined({DatabaseRecordBytes("F", "C:\\COMMON", "Area F", 'F'),
                      DatabaseRecordBytes("G", "C:\\COMMON", "Area G", 'G'),
                      DatabaseRecordBytes("H", "C:\\COMMON", "Area H", 'H'),
                      DatabaseRecordBytes("LAST", "C:\\COMMON", "Last", 'F')}));
    PutFile(driveC / "COMMON" / "X.TXT", "x", 0);
  }
};

TEST_F(TerminalRunTest, TheOperatorAnswersThePromptAndARefusedAnswerIsAskedAgain) {
  PromptBoard board;
  const std::string record = FileRecordBytes("X.TXT", 0, 1);
  for (const char* name : {"F.DAT", "G.DAT", "H.DAT"}) WriteFile(board.bbs / "DATA" / name, record);
  const fs::path exitFile = board.root.path / "exit";
  StartPane(PaneCommand(board.bbs, BoardEnvironment(board), FAPROBE_BINARY, exitFile));

  ASSERT_TRUE(WaitForText("Enter file area identifiers"));
  SendKeys(server, kSession, {"f,g", "Enter"});
  ASSERT_TRUE(WaitForText("Redo from start"));
  VtScreen rows = CapturePaneScreen(server, kSession);
  ExpectRow(PaneRow(rows, 10), {Text("Enter file area identifiers (ie. FGHIJKLMN)", 14)}, 10);
  ExpectRow(PaneRow(rows, 11), {Text("? f,g", 14)}, 11);
  ExpectRow(PaneRow(rows, 12), {}, 12);
  ExpectRow(PaneRow(rows, 13), {Text("Redo from start", 14)}, 13);
  ExpectRow(PaneRow(rows, 14), {Text("?", 14)}, 14);

  SendKeys(server, kSession, {"fg", "Enter"});
  ASSERT_TRUE(WaitForFile(exitFile));
  EXPECT_EQ(ReadFile(exitFile), "0\n");
  const std::string screen = CapturePaneText(server, kSession);
  EXPECT_NE(screen.find("      Directories      2\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("      Found            2 files.\n"), std::string::npos) << screen;
  const std::string found = AfterFound(record, std::nullopt, std::nullopt);
  EXPECT_EQ(ReadFile(board.bbs / "DATA" / "F.DAT"), found);
  EXPECT_EQ(ReadFile(board.bbs / "DATA" / "G.DAT"), found);
  EXPECT_EQ(ReadFile(board.bbs / "DATA" / "H.DAT"), record);
}

// A terminal that TERM calls dumb gets the plain text of redirected output,
// and the keys still come from it: the operator types the areas at the
// prompt and sees the answer on its line.
TEST_F(TerminalRunTest, ADumbTerminalShowsThePlainTextAndTakesTheAnswer) {
  PromptBoard board;
  const std::string record = FileRecordBytes("X.TXT", 0, 1);
  for (const char* name : {"F.DAT", "G.DAT", "H.DAT"}) WriteFile(board.bbs / "DATA" / name, record);
  const fs::path exitFile = board.root.path / "exit";
  std::vector<std::string> environment = BoardEnvironment(board);
  environment.emplace_back("TERM=dumb");
  StartPane(PaneCommand(board.bbs, environment, FAPROBE_BINARY, exitFile));

  ASSERT_TRUE(WaitForText("Enter file area identifiers"));
  SendKeys(server, kSession, {"fgX", "BSpace"});
  ASSERT_TRUE(WaitForText("? fg"));
  SendKeys(server, kSession, {"Enter"});
  ASSERT_TRUE(WaitForFile(exitFile));
  EXPECT_EQ(ReadFile(exitFile), "0\n");
  const std::string screen = CapturePaneText(server, kSession);
  // The lines one after the other as redirected output has them (no
  // screen cleared, the summary below the scan), and the board's warning
  // after the answer that came before it.
  const std::string expected = "? fg\nfaprobe: warning: area F (Last)";
  EXPECT_NE(screen.find(expected), std::string::npos) << screen;
  EXPECT_NE(screen.find("Working on: Area F\n  Found     C:\\COMMON\\X.TXT"), std::string::npos)
      << screen;
  EXPECT_LT(screen.find("Working on: Area G"), screen.find("      Found            2 files."))
      << screen;
  const std::string found = AfterFound(record, std::nullopt, std::nullopt);
  EXPECT_EQ(ReadFile(board.bbs / "DATA" / "F.DAT"), found);
  EXPECT_EQ(ReadFile(board.bbs / "DATA" / "G.DAT"), found);
  EXPECT_EQ(ReadFile(board.bbs / "DATA" / "H.DAT"), record);
}

TEST_F(TerminalRunTest, EscapeStopsASlowScan) {
  // Enough records that the scan is still running when ESC arrives.
  constexpr int kRecords = 150000;
  Board board;
  const std::string records = MakeBigAreaBoard(board, kRecords);
  const fs::path exitFile = board.root.path / "exit";
  StartPane(PaneCommand(board.bbs, BoardEnvironment(board), FAPROBE_BINARY, exitFile));

  ASSERT_TRUE(WaitForText("  Found    "));
  SendKeys(server, kSession, {"Escape"});
  ASSERT_TRUE(WaitForFile(exitFile));
  EXPECT_EQ(ReadFile(exitFile), "0\n");
  EXPECT_EQ(CapturePaneText(server, kSession).find("ran to completion"), std::string::npos);

  // Records 1 to k are updated, the rest as they were, and k < all.
  const std::string after = ReadFile(board.bbs / "DATA" / "BIG.DAT");
  const std::string updated = EachAfterFound(records);
  const long written = LeadingUpdated(updated, after);
  EXPECT_LT(written, kRecords);
  EXPECT_EQ(CheckDatabaseAgainst(records, updated, after, written), "");
}

}  // namespace
}  // namespace faprobe::test
