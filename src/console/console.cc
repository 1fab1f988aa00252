// The one console of the program: the screen model and its frames on a
// terminal, or plain bytes on redirected output; keys from the terminal or
// bytes from redirected input.
#include "console/console.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "console/format.h"
#include "console/line_answer.h"
#include "console/line_editor.h"
#include "console/redirected_input.h"
#include "console/redirected_output.h"
#include "console/screen.h"
#include "console/screen_ops.h"
#include "console/terminal_io.h"
#include "console/terminal_render.h"
#include "host/clock.h"
#include "host/signals.h"
#include "terminal/standard_streams.h"
#include "terminal/terminal.h"

namespace faprobe {

namespace {

constexpr int64_t kFrameIntervalNs = 30'000'000;  // at most one frame per 30 ms while writing
// The terminal's cursor shows only while ReadLine waits for a key.
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";

struct ConsoleState {
  Screen screen;  // what the program has written (terminal output only)
  Screen shown;   // what the terminal shows, once a frame was drawn
  bool shownKnown = false;
  bool cursorShown = false;  // raw mode starts with the cursor hidden
  bool touched = false;      // the model was written to since the start
  int pendingBells = 0;
  bool outputRedirected = true;
  bool inputRedirected = true;
  bool noInput = false;        // KeyInput::kNone: standard input is never read
  bool terminalTaken = false;  // raw mode entered, to be given back
  // Output is a terminal that takes no escape sequence: it gets the plain
  // bytes of redirected output, and the typed line's echo uses none.
  bool plainTerminal = false;
  bool noColor = false;          // frames carry no colour codes
  std::size_t echoedLength = 0;  // the typed line's echo on a plain terminal
  StandardStream input = kStandardInput;
  StandardStream output = kStandardOutput;
  int terminalRows = kScreenRows;
  int terminalColumns = kScreenColumns;
  const Clock* clock = nullptr;  // paces the frames; null before the start: the host's
  int64_t lastFrameNs = 0;
  RedirectedOutput out{kStandardOutput, {}, 1, {}};
  RedirectedInput in{kStandardInput, {}, 0, false};
  std::string frame;
  std::string formatted;  // WriteFormatted's rendering, reused
};

// The one console, made before main: every write of the scan reaches it
// without the check that a function's own static would cost per call.
ConsoleState theConsole;

ConsoleState& Console() { return theConsole; }

int64_t MonotonicNs() {
  const Clock* clock = Console().clock;
  return (clock != nullptr ? *clock : HostClock()).Monotonic();
}

void DrawFrame(ConsoleState& console, bool showCursor = false) {
  if (TakeTerminalResize()) {
    // The terminal may have moved or dropped what it showed: draw it all.
    TerminalSize(console.output, console.terminalRows, console.terminalColumns);
    console.shownKnown = false;
  }
  console.frame.clear();
  if (console.cursorShown && !showCursor) console.frame.append(kHideCursor);
  RenderFrame(console.shownKnown ? &console.shown : nullptr, console.screen, console.terminalRows,
              console.terminalColumns, console.frame, console.noColor);
  if (console.pendingBells > 0) console.frame.push_back('\a');  // one ring per frame
  console.pendingBells = 0;
  if (showCursor && !console.cursorShown) console.frame.append(kShowCursor);
  console.cursorShown = showCursor;
  TerminalWriteAll(console.output, console.frame);
  console.shown = console.screen;
  console.shownKnown = true;
  console.lastFrameNs = MonotonicNs();
}

// During long writing the terminal catches up now and then, not per line.
void MaybeDrawFrame(ConsoleState& console) {
  if (console.outputRedirected || !console.touched) return;
  if (MonotonicNs() - console.lastFrameNs >= kFrameIntervalNs) DrawFrame(console);
}

// Everything written so far reaches the terminal or the output file.
void FlushOutput(ConsoleState& console) {
  if (console.outputRedirected) {
    RedirectedFlush(console.out);
  } else if (console.touched) {
    DrawFrame(console);
  }
}

// Writes `text` at the cursor, character by character, with no fit rule.
void Put(ConsoleState& console, std::string_view text) {
  if (console.outputRedirected) {
    RedirectedWrite(console.out, text);
  } else {
    console.pendingBells += ScreenWriteText(console.screen, text);
    console.touched = true;
  }
}

void LineEnd(ConsoleState& console) {
  if (console.outputRedirected) {
    RedirectedLineEnd(console.out);
  } else {
    ScreenLineEnd(console.screen);
    console.touched = true;
    MaybeDrawFrame(console);
  }
}

// --- ReadLine --------------------------------------------------------------

// The typed line on the screen: it starts where the prompt left the cursor
// and wraps at the row's end; when it grows past row 24 the text area
// scrolls and its start moves up.
struct LineView {
  int startRow = 1;
  int startColumn = 1;  // may be 81: the line starts on the next row
};

int LinearOf(const LineView& view, std::size_t index) {
  return (view.startRow - 1) * kScreenColumns + (view.startColumn - 1) + static_cast<int>(index);
}

// Scrolls until the cell of `index` lies within the text area.
void MakeRoomFor(Screen& screen, LineView& view, std::size_t index) {
  while (LinearOf(view, index) / kScreenColumns + 1 > kTextAreaRows) {
    screen.row = kTextAreaRows;
    ScreenLineEnd(screen);
    --view.startRow;
  }
}

// Shows `line` from the start of the view, blanks the `oldLength - size`
// cells after it, and puts the cursor at `cursor` (right of the last
// character when it ends a row: column 81, the row full).
void ShowLine(Screen& screen, LineView& view, const std::string& line, std::size_t oldLength,
              std::size_t cursor) {
  const std::size_t cells = std::max(line.size(), oldLength);
  const bool atRowEnd = cursor == line.size() && LinearOf(view, cursor) % kScreenColumns == 0 &&
                        (cursor > 0 || view.startColumn > kScreenColumns);
  if (cells > 0) MakeRoomFor(screen, view, cells - 1);
  if (!atRowEnd) MakeRoomFor(screen, view, cursor);
  for (std::size_t i = 0; i < cells; ++i) {
    const int linear = LinearOf(view, i);
    uint8_t character = ' ';
    if (i < line.size() && line[i] != '\t') character = static_cast<uint8_t>(line[i]);
    CellAt(screen, linear / kScreenColumns + 1, linear % kScreenColumns + 1) =
        Cell{character, screen.colorAttribute};
  }
  const int linear = LinearOf(view, cursor);
  if (atRowEnd) {
    screen.row = linear / kScreenColumns;
    screen.column = kScreenColumns + 1;
  } else {
    screen.row = linear / kScreenColumns + 1;
    screen.column = linear % kScreenColumns + 1;
  }
}

// The next key for ReadLine, or none when a terminating signal is pending.
// Everything written is shown first whenever taking the key may wait.
std::optional<std::string> NextLineKey(ConsoleState& console, const std::source_location& where) {
  if (console.inputRedirected) {
    if (!InputBuffered(console.in)) FlushOutput(console);
    const int byte = NextInputByte(console.in, where);
    if (byte == kInputSignal) return std::nullopt;
    if (byte == kInputEnd) RaiseError(kInputPastEndOfFile, where);
    return std::string(1, static_cast<char>(byte));
  }
  for (;;) {
    if (PendingSignal() != 0) return std::nullopt;
    if (console.outputRedirected) {
      RedirectedFlush(console.out);
    } else {
      DrawFrame(console, true);
    }
    std::string key = TerminalReadKey(console.input, true);
    if (!key.empty()) return key;
  }
}

}  // namespace

TerminalLook TerminalLookFor(const char* term, const char* noColor) {
  TerminalLook look;
  const bool unset = term == nullptr || *term == '\0';
  look.plain = unset ? kUnsetTermIsDumb : std::string_view(term) == "dumb";
  look.noColor = noColor != nullptr && *noColor != '\0';
  return look;
}

void ConsoleStart(const TerminalLook& look, OutputForm form, KeyInput keys, const Clock& clock) {
  ConsoleStartOn(kStandardInput, kStandardOutput, look, form, keys, clock);
}

void ConsoleStartOn(StandardStream input, StandardStream output, const TerminalLook& look,
                    OutputForm form, KeyInput keys, const Clock& clock) {
  ConsoleRestore();
  ConsoleState& console = Console();
  console = ConsoleState{};
  // A closed pipe on standard output is a write error, not the end of the process.
  IgnoreWriteFaultSignals();
  console.clock = &clock;
  console.input = input;
  console.output = output;
  console.out.stream = output;
  console.in.stream = input;
  console.noInput = keys == KeyInput::kNone;
  // Without input the keyboard counts as redirected: nothing waits on it,
  // nothing echoes on it and no key is read from it.
  console.inputRedirected = console.noInput || !IsTerminal(input);
  console.plainTerminal = look.plain && IsTerminal(output);
  console.outputRedirected = !IsTerminal(output) || console.plainTerminal;
  console.noColor = look.noColor;
  if (form == OutputForm::kLog && console.outputRedirected) RedirectedStartLog(console.out);
  if (console.noInput) {
    if (!console.outputRedirected) {
      TerminalEnterOutputOnlyMode(output);
      console.terminalTaken = true;
    }
  } else if (!console.inputRedirected || !console.outputRedirected) {
    // Keys come one by one, unechoed, from a terminal input even when the
    // output goes to a file or to a terminal of the plain look, which is
    // sent no sequence (not even the one that hides the cursor).
    TerminalEnterRawMode(input, console.plainTerminal ? kNoStream : output);
    console.terminalTaken = true;
  }
  if (!console.outputRedirected) {
    TerminalSize(output, console.terminalRows, console.terminalColumns);
  }
}

void ClearScreen() {
  ConsoleState& console = Console();
  if (console.outputRedirected) return;  // nothing reaches redirected output
  ScreenClear(console.screen);
  console.touched = true;
}

void WriteLogLine(std::string_view text) {
  ConsoleState& console = Console();
  if (!console.outputRedirected || !console.out.log) return;
  RedirectedWrite(console.out, text);
  RedirectedLineEnd(console.out);
}

void SetColor(int foreground, std::source_location where) {
  ConsoleState& console = Console();
  ScreenSetColor(console.screen, foreground, console.screen.background, where);
}

void SetColor(int foreground, int background, std::source_location where) {
  ScreenSetColor(Console().screen, foreground, background, where);
}

void WriteText(std::string_view text, bool lineEnd) {
  ConsoleState& console = Console();
  const int column = console.outputRedirected ? console.out.outputColumn : console.screen.column;
  if (FitRuleWantsLineEnd(column, text.size())) LineEnd(console);
  Put(console, text);
  if (lineEnd) LineEnd(console);
}

void WriteFormatted(std::string_view format, const FormatItem& item, bool lineEnd,
                    std::source_location where) {
  WriteFormatted(ParseFormat(format), item, lineEnd, where);
}

void WriteFormatted(const ParsedFormat& format, const FormatItem& item, bool lineEnd,
                    std::source_location where) {
  ConsoleState& console = Console();
  const auto* text = std::get_if<std::string_view>(&item);
  if (console.outputRedirected && text != nullptr) {
    // The field's bytes go straight into the output, never rendered first.
    CheckFormatItem(format, item, where);
    const std::string_view shown = text->substr(0, format.width);
    RedirectedWriteField(
        console.out,
        {format.before, shown, format.width - shown.size(), format.after, format.plainLiterals},
        where);
  } else {
    RenderFormattedInto(format, item, console.formatted, where);
    Put(console, console.formatted);
  }
  if (lineEnd) LineEnd(console);
}

PolledKey PollKey() {
  ConsoleState& console = Console();
  MaybeDrawFrame(console);
  if (console.noInput) return {};
  if (!console.inputRedirected) return {TerminalReadKey(console.input, false)};
  if (!InputBuffered(console.in)) FlushOutput(console);  // the read may wait on a pipe
  const int byte = NextInputByte(console.in);
  if (byte == kInputEnd) return {"", InputStop::kInputEnded};
  if (byte == kInputSignal) return {"", InputStop::kSignal};
  return {std::string(1, static_cast<char>(byte))};
}

// The typed line on a terminal of the plain look, which is also where
// standard output goes: with carriage returns, blanks and backspaces only.
// The "? " before it came through standard output; the echo writes it
// again from the row's start, and once Enter ends the line it leaves the
// row as standard output left it ("? " and the cursor after it), where the
// finished line then comes through standard output. Nothing of it is cut
// to the terminal's width.
void EchoOnPlainTerminal(ConsoleState& console, const std::string& line, std::size_t cursor,
                         bool finished) {
  RedirectedFlush(console.out);  // the prompt stands on the row first
  std::string& out = console.frame;
  out.assign("\r? ");
  std::size_t length = 0;
  if (!finished) {
    for (const char c : line) out += Cp437Glyph(static_cast<uint8_t>(c));
    length = line.size();
  }
  // Blanks over what the last echo showed beyond this one, then back.
  const std::size_t blanks = console.echoedLength > length ? console.echoedLength - length : 0;
  out.append(blanks, ' ');
  out.append(blanks + (finished ? 0 : length - cursor), '\b');
  console.echoedLength = length;
  TerminalWriteAll(console.input, out);
}

// With output redirected and the keyboard a terminal, that terminal is the
// only screen there is: the line being typed is shown on it, on one row
// with the cursor kept in view, every byte as its glyph. The finished line
// still goes to standard output once, when Enter ends it.
void EchoTypedLine(ConsoleState& console, const std::string& line, std::size_t cursor,
                   bool finished) {
  if (console.plainTerminal) {
    EchoOnPlainTerminal(console, line, cursor, finished);
    return;
  }
  const std::size_t width = static_cast<std::size_t>(std::max(console.terminalColumns, 4) - 3);
  const std::size_t first = cursor > width ? cursor - width : 0;
  const std::string_view shown = std::string_view(line).substr(first, width);
  std::string& out = console.frame;
  out.assign("\r\x1b[K? ");
  for (const char c : shown) out += Cp437Glyph(static_cast<uint8_t>(c));
  if (const std::size_t back = first + shown.size() - cursor; back > 0) {
    out += "\x1b[" + std::to_string(back) + "D";
  }
  if (finished) out += "\r\n";
  TerminalWriteAll(console.input, out);
}

LineInput ReadLine(std::source_location where) {
  ConsoleState& console = Console();
  // No input, no answer: as when the input ended before it, and before the
  // prompt's "? " is written.
  if (console.noInput) RaiseError(kInputPastEndOfFile, where);
  const bool onScreen = !console.outputRedirected;
  const bool echoOnKeyboard = console.outputRedirected && !console.inputRedirected;
  for (;;) {
    Put(console, "? ");
    LineEditor editor;
    if (echoOnKeyboard) EchoTypedLine(console, editor.line, editor.cursor, false);
    LineView view{console.screen.row, console.screen.column};
    std::size_t shownLength = 0;
    Edit edit = Edit::kNone;
    while (edit == Edit::kNone) {
      const std::optional<std::string> key = NextLineKey(console, where);
      if (!key) return {"", InputStop::kSignal};
      edit = ApplyKey(editor, *key, console.pendingBells);
      if (edit == Edit::kBreak) editor.cursor = editor.line.size();
      if (onScreen) {
        ShowLine(console.screen, view, editor.line, shownLength, editor.cursor);
        shownLength = editor.line.size();
        console.touched = true;
      }
      if (echoOnKeyboard) {
        EchoTypedLine(console, editor.line, editor.cursor, edit != Edit::kNone);
      }
    }
    if (edit == Edit::kBreak) return {"", InputStop::kBreak};
    // Redirected output receives the finished line once, when Enter ends it.
    if (console.outputRedirected) RedirectedWrite(console.out, editor.line, where);
    // The line end starts from the row the cursor stood on.
    LineEnd(console);
    if (std::optional<std::string> answer = AnswerFromLine(editor.line)) return {*answer};
    LineEnd(console);
    Put(console, "Redo from start");
    LineEnd(console);
  }
}

const Screen& ConsoleScreen() { return Console().screen; }

bool ConsoleOutputRedirected() { return Console().outputRedirected; }
bool ConsoleInputRedirected() { return Console().inputRedirected; }

bool ConsoleAtLineStart() {
  const ConsoleState& console = Console();
  return console.outputRedirected || console.screen.column == 1;
}

void ConsoleFlush() { FlushOutput(Console()); }

void ConsoleWriteRaw(std::string_view bytes) {
  ConsoleState& console = Console();
  // A full row's cursor (column 81) shows on column 80 of the terminal:
  // text written there starts the next row, as the next character would,
  // instead of covering the row's last cell.
  if (!console.outputRedirected && console.screen.column > kScreenColumns && !bytes.empty() &&
      bytes.front() != '\r' && bytes.front() != '\n') {
    WriteAllBytes(console.output, "\r\n");
    ScreenLineEnd(console.screen);
  }
  // The ends of the program write what they can.
  if (console.outputRedirected) {
    RedirectedWriteNow(console.out, bytes);
  } else {
    WriteAllBytes(console.output, bytes);
  }
}

void ConsoleEndLastLine() noexcept {
  ConsoleState& console = Console();
  if (console.outputRedirected) RedirectedEndLastLine(console.out);
}

void ConsoleWaitForKey() {
  ConsoleState& console = Console();
  if (console.inputRedirected) return;
  TerminalDrainKeys(console.input);
  while (TerminalReadKey(console.input, true).empty()) {
    if (PendingSignal() != 0) return;  // a terminating signal ends the wait
  }
}

void ConsoleDrainKeys() {
  ConsoleState& console = Console();
  if (!console.inputRedirected) TerminalDrainKeys(console.input);
}

void ConsoleRestore() {
  ConsoleState& console = Console();
  if (!console.terminalTaken) return;
  console.terminalTaken = false;
  TerminalRestore();
}

}  // namespace faprobe
