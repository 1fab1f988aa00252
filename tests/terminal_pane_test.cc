// The program on a real terminal emulator: tmux runs it in an 80x25 pane
// and the pane, read back with capture-pane, must show every cell exactly
// as the screen model holds it, with the terminal given back at the end.
//
// These tests need a private tmux server; tests/terminal_e2e_test.sh names
// its socket in FAPROBE_TMUX_SOCKET, runs them and always kills the server.
// Without it they are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_text.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/terminal_render.h"
#include "run/run.h"
#include "support/board_builder.h"
#include "support/board_layout.h"
#include "support/expected_records.h"
#include "support/record_bytes.h"
#include "support/record_check.h"
#include "support/tmux_pane.h"
#include "support/vt_screen.h"
#include "terminal/standard_streams.h"

namespace faprobe {
namespace {

namespace fs = std::filesystem;
using test::AllBytesScreen;
using test::Board;
using test::VtCell;
using test::VtScreen;

using test::ShellQuoted;

// The server that tests/terminal_e2e_test.sh started; it stops it too.
test::TmuxServer E2eServer() {
  const char* socket = std::getenv("FAPROBE_TMUX_SOCKET");
  return test::ForeignTmuxServer(socket == nullptr ? "" : socket);
}

std::optional<std::string> ReadIfThere(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return test::ReadFile(path);
}

template <typename Ready>
bool WaitFor(Ready ready, int seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

// One run of a command in the pane of the private tmux server. The pane's
// shell records the terminal's modes (stty -g) before and after, the
// program's pid and its exit status, in `work`.
class Pane {
 public:
  Pane(const fs::path& work, const fs::path& cwd, const std::vector<std::string>& environment,
       const std::vector<std::string>& command)
      : work_(work) {
    std::string script = "cd " + ShellQuoted(cwd.string()) + " || exit 1\n";
    for (const std::string& variable : environment)
      script += "export " + ShellQuoted(variable) + "\n";
    const std::string w = ShellQuoted(work.string());
    script += "while [ ! -e " + w + "/go ]; do sleep 0.02; done\n";
    script += "stty -g > " + w + "/before\n";
    script += "sh -c 'echo $$ > \"$0\"; exec \"$@\"' " + w + "/pid";
    for (const std::string& part : command) script += " " + ShellQuoted(part);
    script += "\necho $? > " + w + "/rc.part\n";
    script += "stty -g > " + w + "/after\n";
    script += "mv " + w + "/rc.part " + w + "/rc\n";
    script += "exec sleep 600\n";
    test::WriteFile(work / "pane.sh", script);
    Tmux(
        "start-server \\; set -g status off \\; set -g default-terminal tmux-256color"
        " \\; new-session -d -s e2e -x 80 -y 25 " +
        ShellQuoted("sh " + (work / "pane.sh").string()));
  }
  ~Pane() { Tmux("kill-session -t e2e"); }

  static std::string Tmux(const std::string& arguments) {
    return test::Tmux(E2eServer(), arguments);
  }
  // A pane format such as "#{cursor_flag}".
  static std::string Format(const std::string& format) {
    return test::PaneFormat(E2eServer(), "e2e", format);
  }
  static VtScreen Capture() { return test::CapturePaneScreen(E2eServer(), "e2e"); }
  static std::string Text() { return test::CapturePaneText(E2eServer(), "e2e"); }

  void Go() const { test::WriteFile(work_ / "go", ""); }
  std::optional<int> ExitStatus() const {
    const std::optional<std::string> rc = ReadIfThere(work_ / "rc");
    if (!rc) return std::nullopt;
    return std::stoi(*rc);
  }
  pid_t Pid() const {
    const std::optional<std::string> pid = ReadIfThere(work_ / "pid");
    return pid ? static_cast<pid_t>(std::stol(*pid)) : -1;
  }
  std::string Modes(const char* name) const { return ReadIfThere(work_ / name).value_or("?"); }

 private:
  fs::path work_;
};

class TerminalPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("FAPROBE_TMUX_SOCKET") == nullptr) {
      GTEST_SKIP() << "runs under tests/terminal_e2e_test.sh, which owns the tmux server";
    }
    const char* binary = std::getenv("FAPROBE_E2E_BINARY");
    binary_ = binary != nullptr ? binary : FAPROBE_BINARY;
    test::MakeBoard(board_);
    work_ = board_.root.path / "pane";
    fs::create_directories(work_);
  }

  // The pane's size must be the 80x25 the tests ask for.
  static void ExpectPaneSize() { EXPECT_EQ(Pane::Format("#{pane_width}x#{pane_height}"), "80x25"); }

  std::string binary_;
  Board board_;
  fs::path work_;
};

// The screen model of the same run, made in this process on a
// pseudo-terminal of 80x25 (the model is kept only on a terminal).
Screen ModelOfRun(const fs::path& cwd, const std::vector<std::string>& environment,
                  const std::vector<std::string>& arguments) {
  Screen model;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return model;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &size);
  const std::string terminalName = ptsname(master);
  int result[2];
  if (pipe(result) != 0) return model;
  const pid_t child = fork();
  if (child == 0) {
    close(result[0]);
    for (const std::string& variable : environment) putenv(strdup(variable.c_str()));
    if (chdir(cwd.c_str()) != 0) _exit(2);
    const int terminal = open(terminalName.c_str(), O_RDWR | O_NOCTTY);
    std::vector<std::string> argv{"faprobe"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<const char*> pointers;
    for (const std::string& part : argv) pointers.push_back(part.c_str());
    try {
      ConsoleStartOn(StreamOnDescriptor(terminal), StreamOnDescriptor(terminal));
      RunFaprobe(CommandTextFromArguments(static_cast<int>(pointers.size()), pointers.data()));
    } catch (...) {
      // Every end of the run unwinds to here; the model is what it left.
    }
    const Screen& screen = ConsoleScreen();
    const ssize_t written = write(result[1], &screen, sizeof screen);
    _exit(written == static_cast<ssize_t>(sizeof screen) ? 0 : 3);
  }
  close(result[1]);
  // Read the terminal's side as the child writes, so it never blocks.
  std::string bytes;
  std::vector<char> buffer(sizeof(Screen) + 4096);
  for (;;) {
    pollfd fds[2] = {{master, POLLIN, 0}, {result[0], POLLIN, 0}};
    if (poll(fds, 2, 20000) <= 0) break;
    if ((fds[0].revents & POLLIN) != 0 && read(master, buffer.data(), buffer.size()) <= 0) break;
    if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      const ssize_t n = read(result[0], buffer.data(), buffer.size());
      if (n <= 0) break;
      bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(result[0]);
  close(master);
  if (bytes.size() == sizeof model) std::memcpy(&model, bytes.data(), sizeof model);
  return model;
}

// The text of rows `first` to `last` of the pane, row after row, with the
// blanks at the end of the last row dropped.
std::string PaneRowsText(VtScreen& pane, int first, int last) {
  std::string text;
  for (int r = first; r <= last; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) text += test::VtCellAt(pane, r, c).glyph;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Compares every cell and the cursor of the pane with the model. A run that
// ends other than cleanly writes its line on standard error (`notice`,
// without its line end) after the screen's last output: from the model's
// cursor row on (the cursor stands at the start of a line there), and the
// cursor then stands below it.
// With `defaultColours` (a run drawn without colour codes) every cell but a
// blank shows in the terminal's own colours.
void ExpectPaneShows(const Screen& model, std::string_view notice = {},
                     bool defaultColours = false) {
  VtScreen pane = Pane::Capture();
  ASSERT_TRUE(pane.faults.empty()) << pane.faults.front();
  int noticeRows = 0;
  if (!notice.empty()) {
    ASSERT_EQ(model.column, 1) << "the run's output ended in the middle of a line";
    std::size_t characters = 0;  // the notice's characters, each one cell
    for (const char c : notice) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    noticeRows = static_cast<int>((characters + kScreenColumns - 1) / kScreenColumns);
    EXPECT_EQ(PaneRowsText(pane, model.row, model.row + noticeRows - 1), notice);
  }
  int mismatches = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    if (r >= model.row && r < model.row + noticeRows) continue;
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = CellAt(model, r, c);
      VtCell expected{std::string(Cp437Glyph(cell.character)), cell.attribute & 0x0F,
                      (cell.attribute >> 4) & 0x07, (cell.attribute & 0x80) != 0};
      if (defaultColours)
        expected = VtCell{expected.glyph, test::kDefaultColor, test::kDefaultColor};
      const VtCell& shown = test::VtCellAt(pane, r, c);
      if (shown == expected) continue;
      // The capture drops the blanks at a row's end, and the reading of it
      // gives them 7 on 0.
      if (defaultColours && shown.glyph == " " && expected.glyph == " ") continue;
      if (++mismatches <= 5) {
        ADD_FAILURE() << "row " << r << " column " << c << ": shows \"" << shown.glyph << "\" "
                      << shown.foreground << "/" << shown.background
                      << (shown.blink ? " blink" : "") << ", the model \"" << expected.glyph
                      << "\" " << expected.foreground << "/" << expected.background
                      << (expected.blink ? " blink" : "");
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The cursor stands where the last output ended (column 81 on column 80),
  // or below the notice.
  EXPECT_EQ(Pane::Format("#{cursor_y},#{cursor_x}"),
            std::to_string(model.row - 1 + noticeRows) + "," +
                std::to_string(std::min(model.column, 80) - 1));
}

// Every byte in every colour, drawn by the renderer and shown by a real
// terminal: one cell per glyph, the PC colours, blink, nothing wrapped or
// scrolled by the last cell.
TEST_F(TerminalPaneTest, EveryGlyphAndColourShowsInItsCell) {
  const Screen screen = AllBytesScreen();
  std::string frame;
  RenderFrame(nullptr, screen, 25, 80, frame);
  test::WriteFile(work_ / "frame", frame);
  Pane pane(work_, work_, {}, {"cat", (work_ / "frame").string()});
  ExpectPaneSize();
  pane.Go();
  ASSERT_TRUE(WaitFor([&] { return pane.ExitStatus().has_value(); }));
  ExpectPaneShows(screen);
}

// A frame after the text area scrolled by three rows (the terminal scrolls
// its rows 1 to 24 and gets the new rows) shows the model as well.
TEST_F(TerminalPaneTest, ScrolledFrameShowsTheModel) {
  Screen before;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      CellAt(before, r, c) = {static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(r)};
    }
  }
  Screen after = before;
  for (int r = 1; r <= 21; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) CellAt(after, r, c) = CellAt(before, r + 3, c);
  }
  for (int r = 22; r <= 24; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) CellAt(after, r, c) = {0xB0, 0x1E};
  }
  after.row = 24;
  after.column = 81;
  std::string frames;
  RenderFrame(nullptr, before, 25, 80, frames);
  const std::size_t first = frames.size();
  RenderFrame(&before, after, 25, 80, frames);
  ASSERT_LT(frames.size() - first, 1000u) << "the scroll was drawn cell by cell";
  test::WriteFile(work_ / "frame", frames);
  Pane pane(work_, work_, {}, {"cat", (work_ / "frame").string()});
  pane.Go();
  ASSERT_TRUE(WaitFor([&] { return pane.ExitStatus().has_value(); }));
  ExpectPaneShows(after);
}

// The banner run (no DBGROUP.CFG: the banner, the ERROR line, the end).
TEST_F(TerminalPaneTest, BannerRunShowsTheModelAndGivesTheTerminalBack) {
  const std::vector<std::string> environment = test::BoardEnvironment(board_);
  Pane pane(work_, board_.bbs, environment, {binary_});
  ExpectPaneSize();
  pane.Go();
  ASSERT_TRUE(WaitFor([&] { return pane.ExitStatus().has_value(); })) << Pane::Text();
  EXPECT_EQ(pane.ExitStatus(), 0);
  ExpectPaneShows(ModelOfRun(board_.bbs, environment, {}),
                  "faprobe: DBGROUP.CFG not found in " + board_.bbs.string() +
                      "; start faprobe in the board's directory, the one that holds DBGROUP.CFG "
                      "and SYSPATHS.CFG");
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
  EXPECT_EQ(Pane::Format("#{cursor_flag}"), "1");
  EXPECT_EQ(Pane::Format("#{alternate_on}"), "0");
}

// Bytes of the board's files that form escape sequences (a title change,
// a clear, colours, C1 controls) show as glyphs and change nothing else.
TEST_F(TerminalPaneTest, EscapeSequencesFromTheBoardShowAsGlyphs) {
  const std::string hostile =
      "\x1b]0;PWNED\x07\x1b]2;PWNED\x1b\\\x1b[2J\x1b[H\x1b[31;1m\x1b[?1049h\x1b"
      "c\x9b"
      "2J\r\n";
  std::vector<std::string> groups;
  for (char id : hostile) groups.push_back(test::GroupRecordBytes('F', id));
  test::WriteFile(board_.bbs / "DBGROUP.CFG", test::Joined(groups));  // no SYSPATHS.CFG
  const std::vector<std::string> environment = test::BoardEnvironment(board_);
  Pane pane(work_, board_.bbs, environment, {binary_});
  Pane::Tmux("select-pane -t e2e -T e2e-title");
  pane.Go();
  ASSERT_TRUE(WaitFor([&] { return pane.ExitStatus().has_value(); })) << Pane::Text();
  const Screen model = ModelOfRun(board_.bbs, environment, {});
  ExpectPaneShows(model, "faprobe: SYSPATHS.CFG not found in " + board_.bbs.string() +
                             "; start faprobe in the board's directory, the one that holds "
                             "DBGROUP.CFG and SYSPATHS.CFG");
  // The bell (7) rings and takes no cell; ESC is ←, 0x9B is ¢.
  EXPECT_NE(Pane::Text().find("Found file areas :←]0;PWNED←]2;PWNED←\\←[2J←[H←[31;1m←[?1049h←c¢2J"),
            std::string::npos)
      << Pane::Text();
  EXPECT_EQ(Pane::Format("#{pane_title}"), "e2e-title");
  EXPECT_EQ(Pane::Format("#{alternate_on}"), "0");
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
}

// SIGTERM while the program waits at the area prompt: it ends with status
// 128 + 15, the screen kept, the terminal's modes and cursor given back.
TEST_F(TerminalPaneTest, SigtermAtThePromptGivesTheTerminalBack) {
  test::WriteFile(board_.bbs / "DBGROUP.CFG", "");
  test::WriteFile(board_.bbs / "SYSPATHS.CFG", test::SysPathsRecordBytes("C:\\BBS\\DATA"));
  Pane pane(work_, board_.bbs, test::BoardEnvironment(board_), {binary_});
  pane.Go();
  ASSERT_TRUE(WaitFor([&] { return Pane::Text().find("\n?") != std::string::npos; }))
      << Pane::Text();
  EXPECT_EQ(Pane::Format("#{cursor_flag}"), "1") << "the cursor shows while a line is typed";
  // Typed keys show, and the cursor stays visible after each frame.
  Pane::Tmux("send-keys -t e2e -l fg");
  ASSERT_TRUE(WaitFor([&] { return Pane::Text().find("\n? fg") != std::string::npos; }))
      << Pane::Text();
  EXPECT_EQ(Pane::Format("#{cursor_flag}"), "1") << "the cursor shows while a line is typed";
  EXPECT_EQ(Pane::Format("#{cursor_y},#{cursor_x}"), "10,4");
  ASSERT_GT(pane.Pid(), 0);
  ASSERT_EQ(kill(pane.Pid(), SIGTERM), 0);
  ASSERT_TRUE(WaitFor([&] { return pane.ExitStatus().has_value(); })) << Pane::Text();
  EXPECT_EQ(pane.ExitStatus(), 128 + SIGTERM);
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
  EXPECT_EQ(Pane::Format("#{cursor_flag}"), "1");
  EXPECT_EQ(Pane::Format("#{alternate_on}"), "0");
  EXPECT_NE(Pane::Text().find("Enter file area identifiers"), std::string::npos)
      << "the screen is kept";
}

// The ends that wait for a key: Ctrl+C at the prompt (the break end) and
// the error report. Each gives the terminal back after the key.
TEST_F(TerminalPaneTest, BreakEndAndErrorReportGiveTheTerminalBackAfterTheirKey) {
  struct Case {
    const char* name;
    bool prompt;        // the board asks for the areas; else its data directory is missing
    const char* shown;  // the text of the end on the pane
    int exitStatus;
  } cases[] = {
      {"break end", true, "? ab*Break*", 0},
      {"error report", false, "Path not found in module FAPR610B at address ", 255},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Board board;
    test::MakeBoard(board);
    const fs::path work = board.root.path / "pane";
    fs::create_directories(work);
    if (test.prompt) {
      test::WriteFile(board.bbs / "DBGROUP.CFG", "");
    } else {
      test::WriteFile(board.bbs / "DBGROUP.CFG", test::GroupRecordBytes('F', 'A'));
      test::WriteFile(board.bbs / "DATABASE.CFG",
                      test::DatabaseRecordBytes("AREA", "C:\\FILES", "Area", 'A') +
                          test::DatabaseRecordBytes("LAST", "C:\\FILES", "Last", 'A'));
    }
    test::WriteFile(board.bbs / "SYSPATHS.CFG", test::SysPathsRecordBytes("C:\\NODATA"));
    Pane pane(work, board.bbs, test::BoardEnvironment(board), {binary_});
    pane.Go();
    if (test.prompt) {
      ASSERT_TRUE(WaitFor([&] { return Pane::Text().find("\n?") != std::string::npos; }))
          << Pane::Text();
      Pane::Tmux("send-keys -t e2e -l ab");
      Pane::Tmux("send-keys -t e2e C-c");
    }
    ASSERT_TRUE(WaitFor([&] {
      return Pane::Text().find("Hit any key to return to system") != std::string::npos;
    })) << Pane::Text();
    EXPECT_NE(Pane::Text().find(test.shown), std::string::npos) << Pane::Text();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(pane.ExitStatus().has_value()) << "the end waits for a key";
    // Keys during the short pause before the wait are dropped: press one
    // now and then until the program has ended.
    ASSERT_TRUE(WaitFor([&] {
      if (pane.ExitStatus().has_value()) return true;
      Pane::Tmux("send-keys -t e2e x");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return pane.ExitStatus().has_value();
    })) << Pane::Text();
    EXPECT_EQ(pane.ExitStatus(), test.exitStatus);
    EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
    EXPECT_EQ(Pane::Format("#{cursor_flag}"), "1");
  }
}

// Ctrl+C during the scan, typed on the terminal, ends the run as SIGINT
// does: exit status 130, every record shown written whole and the rest as
// they were, the terminal given back, and the line on standard error below
// the screen's last output.
TEST_F(TerminalPaneTest, CtrlCDuringTheScanEndsTheRunAsSigint) {
  constexpr int kRecords = 60000;
  const std::string records = test::MakeBigAreaBoard(board_, kRecords);
  Pane pane(work_, board_.bbs, test::BoardEnvironment(board_), {binary_});
  pane.Go();
  ASSERT_TRUE(WaitFor([&] { return Pane::Text().find("  Found    ") != std::string::npos; }))
      << Pane::Text();
  // The program is held while the key goes in, so the key surely reaches
  // one of the scan's polls, however fast the scan runs.
  ASSERT_GT(pane.Pid(), 0);
  ASSERT_EQ(kill(pane.Pid(), SIGSTOP), 0);
  Pane::Tmux("send-keys -t e2e C-c");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(kill(pane.Pid(), SIGCONT), 0);
  ASSERT_TRUE(WaitFor([&] { return pane.ExitStatus().has_value(); })) << Pane::Text();
  EXPECT_EQ(pane.ExitStatus(), 128 + SIGINT);
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
  EXPECT_EQ(Pane::Format("#{cursor_flag}"), "1");

  // The notice, wrapped over the pane's rows: how many files were done.
  std::string text;
  for (const char c : Pane::Text()) {
    if (c != '\n') text += c;
  }
  const std::string start = "faprobe: ended by SIGINT (Ctrl+C) after ";
  const std::size_t at = text.find(start);
  ASSERT_NE(at, std::string::npos) << Pane::Text();
  const std::size_t done = std::stoul(text.substr(at + start.size()));
  // Compared without blanks: where the notice wraps, the pane drops the
  // blank at the end of the row, and where it wraps hangs on the count.
  std::string squeezed;
  for (const char c : text.substr(at)) {
    if (c != ' ') squeezed += c;
  }
  EXPECT_NE(squeezed.find("files;theirrecordsarewritten,therestwerenotchecked"), std::string::npos)
      << Pane::Text();
  EXPECT_EQ(text.find("FAPROBE ran to completion"), std::string::npos);
  ASSERT_GT(done, 0u);
  ASSERT_LT(done, static_cast<std::size_t>(kRecords));

  // The records done are written, the rest as they were.
  EXPECT_EQ(test::CheckDatabaseAgainst(records, test::EachAfterFound(records),
                                       test::ReadFile(board_.bbs / "DATA" / "BIG.DAT"),
                                       static_cast<long>(done)),
            "");
}

// A line for standard error that comes up during the scan (here: another
// program cuts the database short) waits for the end of the run on the
// terminal, so it comes below the summary instead of into the screen.
TEST_F(TerminalPaneTest, ALineOfTheScanForStandardErrorComesBelowTheScreen) {
  constexpr int kRecords = 60000;
  test::MakeBigAreaBoard(board_, kRecords);
  const fs::path database = board_.bbs / "DATA" / "BIG.DAT";
  Pane pane(work_, board_.bbs, test::BoardEnvironment(board_), {binary_});
  pane.Go();
  ASSERT_TRUE(WaitFor([&] { return Pane::Text().find("  Found    ") != std::string::npos; }))
      << Pane::Text();
  ASSERT_GT(pane.Pid(), 0);
  ASSERT_EQ(kill(pane.Pid(), SIGSTOP), 0);
  fs::resize_file(database, 30000 * 582);
  ASSERT_EQ(kill(pane.Pid(), SIGCONT), 0);
  ASSERT_TRUE(WaitFor([&] { return pane.ExitStatus().has_value(); })) << Pane::Text();
  EXPECT_EQ(pane.ExitStatus(), 0);
  const std::string text = Pane::Text();
  const std::size_t summary = text.find("FAPROBE ran to completion");
  const std::size_t line = text.find("faprobe: C:\\BBS\\DATA\\BIG");
  ASSERT_NE(summary, std::string::npos) << text;
  ASSERT_NE(line, std::string::npos) << text;
  EXPECT_LT(summary, line) << text;
  EXPECT_EQ(fs::file_size(database), 30000u * 582u);
}

// --help and --version on a terminal: their text and nothing more; the
// screen is not cleared, the terminal's modes stay as they were.
TEST_F(TerminalPaneTest, HelpAndVersionLeaveTheTerminalAlone) {
  test::WriteFile(board_.bbs / "DBGROUP.CFG", test::GroupRecordBytes('F', 'A'));
  test::WriteFile(board_.bbs / "SYSPATHS.CFG", test::SysPathsRecordBytes("C:\\BBS\\DATA"));
  Pane pane(work_, board_.bbs, test::BoardEnvironment(board_),
            {"sh", "-c", "echo shown-before; \"$0\" --version; exec \"$0\" --help", binary_});
  pane.Go();
  ASSERT_TRUE(WaitFor([&] { return pane.ExitStatus().has_value(); })) << Pane::Text();
  EXPECT_EQ(pane.ExitStatus(), 0);
  // The usage is longer than the pane: its start is in the pane's history.
  const std::string text = Pane::Tmux("capture-pane -p -t e2e -S -100");
  EXPECT_NE(text.find("shown-before\nfaprobe 6.10b\nUsage: faprobe "), std::string::npos) << text;
  EXPECT_NE(text.find("man -l doc/faprobe.1).\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("FAPROBE v"), std::string::npos) << text;
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
  EXPECT_EQ(Pane::Format("#{cursor_flag}"), "1");
  EXPECT_FALSE(fs::exists(board_.bbs / "DATABASE.CFG"));
}

// The break end with the keys from a pipe and the screen on the terminal:
// "*Break*" ends in the middle of its line, and the line on standard error
// starts on the next one.
TEST_F(TerminalPaneTest, TheLineOnStandardErrorStartsOnALineOfItsOwn) {
  test::WriteFile(board_.bbs / "DBGROUP.CFG", "");
  test::WriteFile(board_.bbs / "SYSPATHS.CFG", test::SysPathsRecordBytes("C:\\BBS\\DATA"));
  Pane pane(work_, board_.bbs, test::BoardEnvironment(board_),
            {"sh", "-c", "printf 'ab\\003' | exec \"$0\"", binary_});
  pane.Go();
  ASSERT_TRUE(WaitFor([&] { return pane.ExitStatus().has_value(); })) << Pane::Text();
  EXPECT_EQ(pane.ExitStatus(), 0);
  const std::string text = Pane::Text();
  EXPECT_NE(text.find("\n? ab*Break*\nfaprobe: stopped with Ctrl+C at the area prompt; "),
            std::string::npos)
      << text;
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
}

// NO_COLOR set and not empty draws the run as /M does, with no colour
// code: the pane shows the monochrome model cell by cell, every cell in
// the terminal's own colours. Set but empty, it is not asked for.
TEST_F(TerminalPaneTest, NoColorDrawsTheRunAsMonochrome) {
  struct Case {
    const char* noColor;
    std::vector<std::string> modelArguments;
    bool defaultColours;
  } cases[] = {{"NO_COLOR=1", {"/M"}, true}, {"NO_COLOR=", {}, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.noColor);
    Board board;
    test::MakeBoard(board);
    const fs::path work = board.root.path / "pane";
    fs::create_directories(work);
    test::WriteFile(board.bbs / "DBGROUP.CFG", test::GroupRecordBytes('F', 'A'));
    test::WriteFile(board.bbs / "SYSPATHS.CFG", test::SysPathsRecordBytes("C:\\BBS\\DATA"));
    test::WriteFile(board.bbs / "DATABASE.CFG",
                    test::DatabaseRecordBytes("AREA", "C:\\FILES", "Area", 'A') +
                        test::DatabaseRecordBytes("", "", "", ' '));
    // HERE.ZIP's record holds its size, as the board stored it, so the
    // model's run before the pane's leaves nothing for the pane's to tell.
    std::string here = test::FileRecordBytes("HERE.ZIP", 0, 1);
    test::PutLe32(here, test::layout::kSize, 4);
    test::WriteFile(board.bbs / "DATA" / "AREA.DAT",
                    here + test::FileRecordBytes("GONE.ZIP", 0, 2));
    test::PutFile(board.driveC / "FILES" / "HERE.ZIP", "here", 0);
    std::vector<std::string> environment = test::BoardEnvironment(board);
    const Screen model = ModelOfRun(board.bbs, environment, test.modelArguments);
    // The key polls find no key waiting on the terminal: the run goes on
    // to its summary, the last screen, and the count of the files missing
    // comes below it.
    environment.push_back(test.noColor);
    Pane pane(work, board.bbs, environment, {binary_});
    pane.Go();
    ASSERT_TRUE(WaitFor([&] { return pane.ExitStatus().has_value(); })) << Pane::Text();
    EXPECT_EQ(pane.ExitStatus(), 0);
    ExpectPaneShows(model,
                    "faprobe: warning: 1 of 2 files was missing, in 1 area; --report=FILE lists it",
                    test.defaultColours);
  }
}

}  // namespace
}  // namespace faprobe
