// The console layer: every character FAPROBE shows, every key it reads and
// every clock reading it takes. One console for the whole program.
//
// On a terminal the layer keeps an 80x25 screen model (screen.h) and shows
// it on the terminal at the points that matter. When standard output is not
// a terminal, it writes the plain bytes to standard output instead.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <variant>

#include "console/parsed_format.h"
#include "console/screen.h"
#include "host/clock.h"
#include "terminal/standard_streams.h"

namespace faprobe {

// The one item given to WriteFormatted: a text, a 16-bit or a 32-bit integer.
using FormatItem = std::variant<std::string_view, int16_t, int32_t>;

// How a terminal on standard output is to be drawn, from the environment.
struct TerminalLook {
  // The terminal cannot take escape sequences (TERM unset or "dumb"): the
  // output takes the plain form of redirected output, byte for byte, and
  // keys are still read from a terminal input.
  bool plain = false;
  // No colour codes at all (NO_COLOR): cells are drawn with the default
  // colours, bright foregrounds in bold and other backgrounds in reverse.
  bool noColor = false;
};

// The look that TERM and NO_COLOR ask for: `term` and `noColor` are the
// variables' values, null when not set.
TerminalLook TerminalLookFor(const char* term, const char* noColor);

// Whether the run reads keys from standard input at all.
enum class KeyInput {
  kRead,  // keys from the terminal, or the bytes of redirected input
  // Standard input is never read (--no-input): every key poll sees no key,
  // and a terminal keeps its line editing and its interrupt key, so Ctrl+C
  // ends the run as SIGINT; only the echo is turned off while the screen
  // is drawn on it, so that typed keys do not land among the drawn rows.
  kNone,
};
// The form of redirected output: the screen's text byte for byte, or
// (--log) the log form of console/log_text.h.
enum class OutputForm { kScreenText, kLog };

// Takes over standard input and output: decides once whether each is
// redirected (a handle that is not a terminal is, and so is a terminal of
// the plain look), puts a terminal into raw mode and sets foreground 7 on
// background 0. The screen is not cleared. `form` is that of redirected
// output; a terminal's screen has none. `clock` paces the frames drawn
// on a terminal.
void ConsoleStart(const TerminalLook& look = {}, OutputForm form = OutputForm::kScreenText,
                  KeyInput keys = KeyInput::kRead, const Clock& clock = HostClock());
// The same over the given streams (tests use pipes and pseudo-terminals).
void ConsoleStartOn(StandardStream input, StandardStream output, const TerminalLook& look = {},
                    OutputForm form = OutputForm::kScreenText, KeyInput keys = KeyInput::kRead,
                    const Clock& clock = HostClock());

void ClearScreen();
// A line of the log form alone, such as its first: `text` (printable
// ASCII) and a line end. The screen and the screen's text get nothing.
void WriteLogLine(std::string_view text);
void SetColor(int foreground, std::source_location where = std::source_location::current());
void SetColor(int foreground, int background,
              std::source_location where = std::source_location::current());
void WriteText(std::string_view text, bool lineEnd);
void WriteFormatted(std::string_view format, const FormatItem& item, bool lineEnd,
                    std::source_location where = std::source_location::current());
// The same with the format taken apart once (parsed_format.h): the scan's
// lines, which go to redirected output without being rendered first.
void WriteFormatted(const ParsedFormat& format, const FormatItem& item, bool lineEnd,
                    std::source_location where = std::source_location::current());
// Why a key poll or a line input brought no key or line: the run is to end
// there. These are ordinary ends, not failures; a failing read raises its
// error instead.
enum class InputStop {
  kNone,        // a key (or none waiting) or a line came
  kInputEnded,  // redirected input ended at a key poll
  kSignal,      // a terminating signal is pending (see PendingSignal)
  kBreak,       // Ctrl+C or Ctrl+Break during line input
};

struct PolledKey {
  std::string key;  // "", one character, or NUL and a scan code
  InputStop stop = InputStop::kNone;
};

struct LineInput {
  std::string answer;  // 0 to 255 characters
  InputStop stop = InputStop::kNone;
};

// Never waits for a key. Redirected input gives its next byte, and the end
// of that input is kInputEnded; a terminating signal, pending before the
// byte or come during the read, is kSignal. With KeyInput::kNone no key,
// and nothing is read.
PolledKey PollKey();
// The "? " prompt and one answer. Ctrl+C or Ctrl+Break ends it as kBreak,
// a terminating signal as kSignal: during its wait for a key, and on
// redirected input before each byte, so an input that never waits nor
// ends (/dev/zero) still ends it; the end of redirected input before Enter
// raises "Input past end of file", and so does a call with KeyInput::kNone,
// which has no input to read the answer from.
LineInput ReadLine(std::source_location where = std::source_location::current());
// Seconds since midnight of the local time of day, with hundredths.
float ClockSeconds();

// The screen model as the program has written it (kept only when standard
// output is a terminal); tests compare it with what a terminal shows.
const Screen& ConsoleScreen();

// --- For the ends of the program (program_end.cc) -----------------------
bool ConsoleOutputRedirected();
// True too with KeyInput::kNone: the keyboard is nobody's to wait on.
bool ConsoleInputRedirected();
// Whether the cursor stands at the start of a line (always so for
// redirected output, which the terminal does not show).
bool ConsoleAtLineStart();
// Makes the terminal show what the model holds, cursor at the model's cursor.
void ConsoleFlush();
// Bytes straight to standard output, not through the screen model (on
// redirected output, in its form).
void ConsoleWriteRaw(std::string_view bytes);
// The log form's last line gets its line end when it has none yet (see
// RedirectedEndLastLine); nothing else is written. Never raises.
void ConsoleEndLastLine() noexcept;
// Empties the keyboard buffer, then waits for one key (terminal only).
void ConsoleWaitForKey();
// Empties the keyboard buffer (terminal only; redirected input is left alone).
void ConsoleDrainKeys();
// Gives the terminal back: its modes and the cursor's visibility. Safe to
// run more than once.
void ConsoleRestore();

}  // namespace faprobe
