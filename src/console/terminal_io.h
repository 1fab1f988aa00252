// The host terminal: raw mode, its size, the cursor's visibility, reading
// keys. The only place that knows termios and escape sequences of keys.
#pragma once

#include <string>
#include <string_view>

#include "terminal/standard_streams.h"

namespace faprobe {

// Saves the terminal's modes once, then sets raw mode: no echo, no line
// editing, no signals from keys (Ctrl+C is an ordinary key), output
// processing kept. Hides the cursor.
void TerminalEnterRawMode(StandardStream input, StandardStream output);
// For a run that reads no key: saves the modes of the terminal on
// `output` once and turns its echo off, keeping line editing and the
// signal keys (Ctrl+C interrupts as ever); VT output as for raw mode.
// Hides the cursor. TerminalRestore gives it all back.
void TerminalEnterOutputOnlyMode(StandardStream output);
// Gives back the saved modes and shows the cursor. Safe to run twice and
// from a signal handler.
void TerminalRestore();

// The terminal's rows and columns; 25 and 80 when it does not tell.
void TerminalSize(StandardStream output, int& rows, int& columns);

// Writes all bytes, finishing partial writes.
void TerminalWriteAll(StandardStream output, std::string_view bytes);

// The next key from the terminal as the PC keyboard gives it: "" when none
// is waiting (only when `wait` is false), one character, or NUL and the
// scan code for cursor, editing and function keys. A lone ESC is told
// apart from an escape sequence by a short read timeout. With `wait` the
// call waits for a key; it returns "" early when a signal arrived.
std::string TerminalReadKey(StandardStream input, bool wait);
// Drops every key waiting.
void TerminalDrainKeys(StandardStream input);

}  // namespace faprobe
