// The host's terminal (a console window on Windows) below the program's
// keys and screen: its modes, its size, and the bytes typed on it. Keys
// arrive as the bytes a VT terminal sends for them, on every host.
#pragma once

#include <string>

#include "terminal/standard_streams.h"

namespace faprobe {

// Saves the modes of the terminal on `input` (when not raw already),
// then sets raw mode: no echo, no line editing, no signals from keys
// (Ctrl+C is an ordinary key), no translation of input; and makes
// `output`, when a terminal, take VT sequences. 0, or the host's error.
int EnterRawMode(StandardStream input, StandardStream output);
// For a run that draws on the terminal on `output` and reads no key:
// saves its modes (when not saved already) and turns its echo off, so keys
// typed on it stay in its input instead of landing among the drawn rows;
// line editing and the signal keys stay as they are, so Ctrl+C interrupts
// the program as it interrupts any other. Makes it take VT sequences. 0,
// or the host's error.
int EnterOutputOnlyMode(StandardStream output);
// Gives back what EnterRawMode or EnterOutputOnlyMode saved. Safe to run twice and from a signal
// handler.
void RestoreModes();

// Whether an unset or empty TERM means a terminal that takes no escape
// sequence: on POSIX hosts TERM names the terminal, and a program started
// without one (by cron, say) has none to draw on; a Windows console sets
// no TERM at all, and takes VT sequences by its own modes.
extern const bool kUnsetTermIsDumb;

// The terminal's rows and columns; false when it does not tell.
bool TerminalSizeOf(StandardStream stream, int& rows, int& columns);

enum class InputWait { kBytes, kNothing, kSignal };

// Waits up to `timeoutMs` (-1: without end, 0: only a look) for input on
// `stream` and appends what is there to `bytes`. kSignal when a terminating
// signal is pending (one that comes during the wait ends it), or when the
// terminal is gone, which is noted as a hangup. A resize of the terminal
// is noted (host/signals.h) and ends a wait without end. A failure raises
// its host error.
InputWait WaitForInput(StandardStream stream, int timeoutMs, std::string& bytes);

// Drops the input the terminal holds and has not given yet.
void DropTerminalInput(StandardStream stream);

// A write that found no room (a non-blocking handle): whether to write
// again once `stream` takes output.
bool WaitForOutputRoom(StandardStream stream, int err);

}  // namespace faprobe
