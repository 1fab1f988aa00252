// ReadLine and writing on a pseudo-terminal: the screen model after the
// keys, and the terminal's own picture of the frames that were drawn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "console/terminal_render.h"
#include "host/signals.h"
#include "support/vt_screen.h"
#include "terminal/standard_streams.h"

namespace faprobe {
namespace {

std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (int c = 1; c <= kScreenColumns; ++c) {
    text.push_back(static_cast<char>(CellAt(screen, row, c).character));
  }
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string{} : text.substr(0, end + 1);
}

class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave_, 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    reader_ = std::thread([this] {
      char block[4096];
      for (;;) {
        const ssize_t got = read(master_, block, sizeof block);
        if (got <= 0) break;
        shown_.append(block, static_cast<std::size_t>(got));
      }
    });
    ConsoleStartOn(StreamOnDescriptor(slave_), StreamOnDescriptor(slave_));
    ClearScreen();
  }

  void Keys(std::string_view keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Ends the console on the terminal and gives what it was sent.
  std::string Finish() {
    ConsoleFlush();
    model_ = ConsoleScreen();
    ConsoleRestore();
    static const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    ConsoleStartOn(StreamOnDescriptor(devNull), StreamOnDescriptor(devNull));
    close(slave_);
    slave_ = -1;
    reader_.join();
    // The terminal's output processing sends a line feed as CR LF.
    std::string bytes;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
      if (shown_.compare(i, 3, "\r\r\n") == 0) continue;
      bytes.push_back(shown_[i]);
    }
    return bytes;
  }

  void TearDown() override {
    if (slave_ >= 0) Finish();
    close(master_);
  }

  // The terminal shows exactly what the model holds.
  void ExpectTerminalShowsModel() {
    const std::string bytes = Finish();
    test::VtScreen vt = test::MakeVtScreen(25, 80);
    test::ApplyVt(vt, bytes);
    EXPECT_TRUE(vt.faults.empty()) << vt.faults.front();
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenColumns; ++c) {
        const Cell cell = CellAt(model_, r, c);
        const test::VtCell& got = test::VtCellAt(vt, r, c);
        ASSERT_EQ(got.glyph, Cp437Glyph(cell.character)) << r << "," << c;
        ASSERT_EQ(got.foreground, cell.attribute & 0x0F) << r << "," << c;
        ASSERT_EQ(got.background, (cell.attribute >> 4) & 0x07) << r << "," << c;
      }
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::string shown_;
  Screen model_;
};

TEST_F(TerminalConsoleTest, EditingKeysWithinTheLine) {
  // abc, Left, Left, X -> aXbc; Home, Del -> Xbc; End, Z -> XbcZ;
  // Backspace -> Xbc; Ctrl+End after Home and Right -> X.
  Keys("abc\x1b[D\x1b[DX\x1b[H\x1b[3~\x1b[FZ\x7f\x1b[H\x1b[C\x1b[1;5F\r");
  SetColor(14);
  EXPECT_EQ(ReadLine().answer, "X");
  const Screen& screen = ConsoleScreen();
  EXPECT_EQ(RowText(screen, 1), "? X");
  EXPECT_EQ(CellAt(screen, 1, 3).attribute, 0x0E);
  EXPECT_EQ(screen.row, 2);
  EXPECT_EQ(screen.column, 1);
  ExpectTerminalShowsModel();
}

TEST_F(TerminalConsoleTest, EscapeErasesAndRefusedLineAsksAgain) {
  Keys(
      "wrong\x1b"
      "F,G\rFG\r");
  WriteText("Enter file area identifiers", true);
  EXPECT_EQ(ReadLine().answer, "FG");
  const Screen& screen = ConsoleScreen();
  EXPECT_EQ(RowText(screen, 2), "? F,G");
  EXPECT_EQ(RowText(screen, 3), "");
  EXPECT_EQ(RowText(screen, 4), "Redo from start");
  EXPECT_EQ(RowText(screen, 5), "? FG");
  EXPECT_EQ(screen.row, 6);
  ExpectTerminalShowsModel();
}

TEST_F(TerminalConsoleTest, TypedLineWrapsAndLineEndStartsFromTheCursorRow) {
  WriteText(std::string(74, '.'), false);
  Keys("abcdefghij\x1b[H\r");  // Enter with the cursor back on the first row
  EXPECT_EQ(ReadLine().answer, "abcdefghij");
  const Screen& screen = ConsoleScreen();
  EXPECT_EQ(RowText(screen, 1), std::string(74, '.') + "? abcd");
  EXPECT_EQ(RowText(screen, 2), "efghij");
  EXPECT_EQ(screen.row, 2);  // the line end left row 1
  EXPECT_EQ(screen.column, 1);
}

TEST_F(TerminalConsoleTest, TypedLineScrollsTheTextAreaOnRow24) {
  for (int r = 1; r < 24; ++r) WriteText("row " + std::to_string(r), true);
  WriteText(std::string(76, '.'), false);
  Keys("abcdef\r");
  EXPECT_EQ(ReadLine().answer, "abcdef");
  const Screen& screen = ConsoleScreen();
  EXPECT_EQ(RowText(screen, 1), "row 3");
  EXPECT_EQ(RowText(screen, 22), std::string(76, '.') + "? ab");
  EXPECT_EQ(RowText(screen, 23), "cdef");
  EXPECT_EQ(RowText(screen, 24), "");
  EXPECT_EQ(RowText(screen, 25), "");
  EXPECT_EQ(screen.row, 24);
  ExpectTerminalShowsModel();
}

TEST_F(TerminalConsoleTest, FullRowOfTypingKeepsTheCursorOnTheRow) {
  Keys(std::string(78, 'x') + "\r");
  EXPECT_EQ(ReadLine().answer, std::string(78, 'x'));
  const Screen& screen = ConsoleScreen();
  EXPECT_EQ(RowText(screen, 2), "");
  EXPECT_EQ(screen.row, 2);  // no empty row after a typed line that fills its row
}

TEST_F(TerminalConsoleTest, CtrlCBreaksWithTheCursorAfterTheTypedText) {
  Keys("abc\x1b[D\x1b[D\x03");
  EXPECT_EQ(ReadLine().stop, InputStop::kBreak);
  const Screen& screen = ConsoleScreen();
  EXPECT_EQ(RowText(screen, 1), "? abc");
  EXPECT_EQ(screen.row, 1);
  EXPECT_EQ(screen.column, 6);
}

std::string VtRow(test::VtScreen& vt, int row) {
  std::string text;
  for (int c = 1; c <= vt.columns; ++c) text += test::VtCellAt(vt, row, c).glyph;
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string{} : text.substr(0, end + 1);
}

// A terminal made smaller during the run is drawn whole at its new size:
// rows and columns past its edge are not drawn into it.
TEST_F(TerminalConsoleTest, AResizedTerminalIsDrawnAtItsNewSize) {
  InstallSignalHandlers();
  WriteText("before", true);
  ConsoleFlush();
  winsize small{};
  small.ws_row = 10;
  small.ws_col = 40;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &small), 0);
  ASSERT_EQ(raise(SIGWINCH), 0);
  for (int i = 0; i < 15; ++i) WriteText(std::string(50, 'r'), true);  // rows 2 to 16
  const std::string bytes = Finish();
  test::VtScreen vt = test::MakeVtScreen(25, 80);
  test::ApplyVt(vt, bytes);
  EXPECT_EQ(VtRow(vt, 1), "before");
  EXPECT_EQ(VtRow(vt, 5), std::string(40, 'r'));  // cut at the 40th column
  EXPECT_EQ(VtRow(vt, 12), "");                   // below the 10th row
}

// Presses a key once the pause before the key wait is surely over; a key
// pressed before it must not end the wait.
class LateKey {
 public:
  explicit LateKey(int master)
      : thread_([this, master] {
          std::this_thread::sleep_for(std::chrono::milliseconds(800));
          pressed_ = true;
          (void)write(master, "k", 1);
        }) {}
  ~LateKey() { thread_.join(); }
  bool pressed() const { return pressed_; }

 private:
  std::atomic<bool> pressed_{false};
  std::thread thread_;
};

TEST_F(TerminalConsoleTest, BreakEndMarksTheTypedTextAndWaitsForAKey) {
  Keys("abc\x1b[D\x03");
  EXPECT_EQ(ReadLine().stop, InputStop::kBreak);
  Keys("early");
  {
    LateKey key(master_);
    EXPECT_EQ(FinishBreak(), 0);
    EXPECT_TRUE(key.pressed());
  }
  const std::string bytes = Finish();
  EXPECT_NE(bytes.find("*Break*\r\nHit any key to return to system\r\n"), std::string::npos);
  // The test terminal skips CR and LF: the mark stands right after the text.
  test::VtScreen vt = test::MakeVtScreen(25, 80);
  test::ApplyVt(vt, bytes);
  EXPECT_EQ(VtRow(vt, 1).substr(0, 12), "? abc*Break*");
}

TEST_F(TerminalConsoleTest, BreakAfterAFullRowOfTypingMarksTheNextRow) {
  // "? " and 78 characters fill the row: the cursor stands after column 80,
  // so the mark starts the next row and the last typed character stays.
  Keys(std::string(78, 'x') + "\x03");
  EXPECT_EQ(ReadLine().stop, InputStop::kBreak);
  {
    LateKey key(master_);
    EXPECT_EQ(FinishBreak(), 0);
  }
  const std::string bytes = Finish();
  EXPECT_NE(bytes.find("\r\n*Break*\r\nHit any key"), std::string::npos);
}

TEST_F(TerminalConsoleTest, ErrorReportWaitsForAKeyPressedAfterIt) {
  WriteText("Working on: MAIN", true);
  Keys("x");  // waiting before the report: dropped
  {
    LateKey key(master_);
    EXPECT_EQ(FinishAbort(RunError{76, {0x2A4C, 0x06E0}}), 255);
    EXPECT_TRUE(key.pressed());
  }
  const std::string bytes = Finish();
  const std::string report =
      "\r\nPath not found in module FAPR610B at address 2A4C:06E0\r\n"
      "\r\nHit any key to return to system\r\n";
  EXPECT_NE(bytes.find(report), std::string::npos);
  // The test terminal skips CR and LF: the report starts at the cursor.
  test::VtScreen vt = test::MakeVtScreen(25, 80);
  test::ApplyVt(vt, bytes);
  EXPECT_EQ(VtRow(vt, 1), "Working on: MAIN");
  EXPECT_EQ(VtRow(vt, 2).substr(0, 14), "Path not found");
}

// --no-input on a terminal: the terminal keeps its line editing and its
// signal keys (Ctrl+C stays SIGINT), only its echo is off while the screen
// is drawn; typed keys are neither seen by the polls nor shown, and stay in
// the terminal's input. Its modes come back as they were.
TEST_F(TerminalConsoleTest, WithNoInputTheTerminalKeepsItsKeysAndShowsNoneOfThem) {
  ConsoleRestore();
  termios own{};
  ASSERT_EQ(tcgetattr(slave_, &own), 0);
  ConsoleStartOn(StreamOnDescriptor(slave_), StreamOnDescriptor(slave_), {},
                 OutputForm::kScreenText, KeyInput::kNone);
  termios during{};
  ASSERT_EQ(tcgetattr(slave_, &during), 0);
  EXPECT_NE(during.c_lflag & ISIG, 0u);
  EXPECT_NE(during.c_lflag & ICANON, 0u);
  EXPECT_EQ(during.c_lflag & ECHO, 0u);
  EXPECT_EQ(during.c_cc[VINTR], own.c_cc[VINTR]);
  WriteText("Working on: MAIN", true);
  Keys("\x1bq\r");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(PollKey().key, "");
  ConsoleWaitForKey();  // no key is waited for
  ConsoleRestore();
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, own.c_lflag);
  EXPECT_EQ(after.c_iflag, own.c_iflag);
  // The typed line is still the terminal's, ESC and all.
  fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
  char typed[16] = {};
  EXPECT_EQ(read(slave_, typed, sizeof typed), 3);
  EXPECT_EQ(std::string(typed), "\x1bq\n");
  const std::string shown = Finish();
  EXPECT_NE(shown.find("Working on: MAIN"), std::string::npos);
  EXPECT_EQ(shown.find('q'), std::string::npos) << "a typed key was echoed";
  EXPECT_EQ(shown.find("^["), std::string::npos) << "a typed key was echoed";
}

// Output to a file, keys from a terminal: the terminal is the only screen,
// so the line being typed shows there (as glyphs, the cursor kept in the
// line), and the finished line goes to the file once.
TEST_F(TerminalConsoleTest, WithOutputRedirectedTheTypedLineShowsOnTheKeyboardsTerminal) {
  char outputName[] = "/tmp/faprobe-typing-XXXXXX";
  const int output = mkstemp(outputName);
  ASSERT_GE(output, 0);
  ConsoleStartOn(StreamOnDescriptor(slave_), StreamOnDescriptor(output));
  // a, ESC (a lone one, so it erases), b, c, Left, e acute (typed as UTF-8,
  // byte 0x82 of the line), Enter.
  Keys("a\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Keys(
      "bc\x1b[D"
      "\xc3\xa9"
      "\r");
  const std::string answer = ReadLine().answer;
  const std::string shown = Finish();

  EXPECT_EQ(answer,
            "b\x82"
            "c");
  // Each key redraws the row; the last drawing before Enter shows the whole
  // line with the cursor one left of its end, then Enter starts a new row.
  EXPECT_NE(shown.find("\r\x1b[K? a"), std::string::npos);
  EXPECT_NE(shown.find("\r\x1b[K? bc\x1b[1D"), std::string::npos);
  EXPECT_NE(shown.find("\r\x1b[K? b\xc3\xa9"
                       "c\x1b[1D\r"),
            std::string::npos);
  std::string written(64, '\0');
  const ssize_t got = pread(output, written.data(), written.size(), 0);
  ASSERT_GE(got, 0);
  written.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(written,
            "? b\x82"
            "c\r\n");
  close(output);
  unlink(outputName);
}

}  // namespace
}  // namespace faprobe
