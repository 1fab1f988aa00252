// The console through its own interface: output takes VT sequences
// (virtual-terminal processing), and keys are read as the console's input
// records and given to the program as the bytes a VT terminal sends for
// them, since VT input from the console itself is not to be relied on.
#include <io.h>

#include <chrono>

#include "host/host_error.h"
#include "host/signal_notes.h"
#include "host/signals.h"
#include "host/signals_win32.h"
#include "terminal/console_key_event.h"
#include "terminal/standard_streams.h"
#include "terminal/stream_descriptor.h"
#include "terminal/terminal.h"

namespace faprobe {

const bool kUnsetTermIsDumb = false;

namespace {

HANDLE HandleOf(StandardStream stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(DescriptorOf(stream)));
}

struct Saved {
  HANDLE input = INVALID_HANDLE_VALUE;  // raw, with inputMode to give back
  DWORD inputMode = 0;
  HANDLE output = INVALID_HANDLE_VALUE;  // VT output on, with outputMode to give back
  DWORD outputMode = 0;
  UINT outputCodePage = 0;
};
Saved saved;

// Reads the records waiting and appends the bytes of their keys; notes a
// resize of the window. Whether any key came.
bool ReadRecords(HANDLE input, std::string& bytes) {
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputA(input, records, 64, &count))
    RaiseHostError(static_cast<int>(GetLastError()));
  const std::size_t before = bytes.size();
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      AppendKeyEventBytes(ConsoleKeyEvent{key.bKeyDown != FALSE, key.wRepeatCount,
                                          static_cast<char>(key.uChar.AsciiChar),
                                          key.wVirtualKeyCode, key.dwControlKeyState},
                          bytes);
    } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
      signal_notes::resizePending = 1;
      signal_notes::resizeWake = 1;
    }
  }
  return bytes.size() > before;
}

DWORD Remaining(std::chrono::steady_clock::time_point deadline, int timeoutMs) {
  if (timeoutMs < 0) return INFINITE;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

InputWait WaitOnConsole(HANDLE input, int timeoutMs, std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const HANDLE waits[2] = {StopNoticeEvent(), input};
  for (;;) {
    const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, Remaining(deadline, timeoutMs));
    if (PendingSignal() != 0 || waited == WAIT_OBJECT_0) return InputWait::kSignal;
    if (waited == WAIT_TIMEOUT) return InputWait::kNothing;
    if (waited != WAIT_OBJECT_0 + 1) RaiseHostError(static_cast<int>(GetLastError()));
    if (ReadRecords(input, bytes)) return InputWait::kBytes;
    if (signal_notes::resizeWake != 0 && timeoutMs < 0) return InputWait::kNothing;
    if (timeoutMs >= 0 && Remaining(deadline, timeoutMs) == 0) return InputWait::kNothing;
  }
}

// Input that is no console: a pipe is looked at until it holds bytes, a
// file is read at once.
InputWait WaitOnOther(HANDLE input, int timeoutMs, std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    DWORD available = 0;
    const bool pipe = PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) != 0;
    if (!pipe || available > 0) {
      char buffer[256];
      DWORD got = 0;
      if (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
        return InputWait::kBytes;
      }
      NoteHangup();  // the end of the input: as when a terminal is gone
      return InputWait::kSignal;
    }
    if (GetLastError() == ERROR_BROKEN_PIPE) {
      NoteHangup();
      return InputWait::kSignal;
    }
    const DWORD left = Remaining(deadline, timeoutMs);
    if (left == 0) return InputWait::kNothing;
    if (WaitForSingleObject(StopNoticeEvent(), left < 10 ? left : 10) == WAIT_OBJECT_0) {
      return InputWait::kSignal;
    }
  }
}

}  // namespace

int EnterOutputOnlyMode(StandardStream outputStream) {
  // The console echoes only what a read of it takes, and no read comes:
  // its input modes, Ctrl+C as a signal among them, stay as they are.
  if (!IsTerminal(outputStream) || saved.output != INVALID_HANDLE_VALUE) return 0;
  const HANDLE output = HandleOf(outputStream);
  if (!GetConsoleMode(output, &saved.outputMode)) return static_cast<int>(GetLastError());
  const DWORD vt = saved.outputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                   DISABLE_NEWLINE_AUTO_RETURN;
  if (!SetConsoleMode(output, vt)) return static_cast<int>(GetLastError());
  // The screen's glyphs go out in UTF-8.
  saved.outputCodePage = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  saved.output = output;
  return 0;
}

int EnterRawMode(StandardStream inputStream, StandardStream outputStream) {
  if (IsTerminal(inputStream) && saved.input == INVALID_HANDLE_VALUE) {
    const HANDLE input = HandleOf(inputStream);
    if (!GetConsoleMode(input, &saved.inputMode)) return static_cast<int>(GetLastError());
    // Keys and resizes only: no line editing, no echo, Ctrl+C as a key.
    if (!SetConsoleMode(input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS)) {
      return static_cast<int>(GetLastError());
    }
    saved.input = input;
  }
  return EnterOutputOnlyMode(outputStream);
}

void RestoreModes() {
  const HANDLE input = saved.input;
  saved.input = INVALID_HANDLE_VALUE;
  if (input != INVALID_HANDLE_VALUE) SetConsoleMode(input, saved.inputMode);
  const HANDLE output = saved.output;
  saved.output = INVALID_HANDLE_VALUE;
  if (output != INVALID_HANDLE_VALUE) {
    SetConsoleMode(output, saved.outputMode);
    if (saved.outputCodePage != 0) SetConsoleOutputCP(saved.outputCodePage);
  }
}

bool TerminalSizeOf(StandardStream stream, int& rows, int& columns) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(HandleOf(stream), &info)) return false;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  return rows > 0 && columns > 0;
}

InputWait WaitForInput(StandardStream stream, int timeoutMs, std::string& bytes) {
  if (PendingSignal() != 0) return InputWait::kSignal;
  const HANDLE input = HandleOf(stream);
  return IsTerminal(stream) ? WaitOnConsole(input, timeoutMs, bytes)
                            : WaitOnOther(input, timeoutMs, bytes);
}

void DropTerminalInput(StandardStream stream) {
  if (IsTerminal(stream)) FlushConsoleInputBuffer(HandleOf(stream));
}

bool WaitForOutputRoom(StandardStream /*stream*/, int /*err*/) {
  return false;  // console and pipe writes wait by themselves
}

}  // namespace faprobe
