// The host terminal through host/terminal.h and a handful of VT
// sequences. The terminal's modes are saved when raw mode is entered, and
// given back by TerminalRestore on every way out of the program, signal
// handlers included: that path only gives back the modes and writes.
#include "console/terminal_io.h"

#include <atomic>
#include <source_location>

#include "base/error.h"
#include "console/key_decoder.h"
#include "console/redirected_output.h"
#include "host/host_error.h"
#include "host/signals.h"
#include "terminal/standard_streams.h"
#include "terminal/terminal.h"

namespace faprobe {

namespace {

// How long the rest of an escape sequence may take to arrive after its
// ESC. A key's sequence comes in one write; a lone ESC waits this long.
constexpr int kSequenceWaitMs = 30;

// Hides the cursor while the program draws.
constexpr char kHideCursor[] = "\x1b[?25l";
// Default colours, autowrap on, the cursor shown.
constexpr char kGiveBack[] = "\x1b[0m\x1b[?7h\x1b[?25h";

// The output TerminalRestore has to give back; cleared before it does, so
// a second run (a signal during the first) does nothing.
std::atomic<StandardStream> takenOutput{kNoStream};
static_assert(std::atomic<StandardStream>::is_always_lock_free);

// Bytes read from the terminal and not yet made into a key.
std::string pendingBytes;

}  // namespace

void TerminalEnterRawMode(StandardStream input, StandardStream output) {
  SetCrashCleanup(TerminalRestore);
  if (const int err = EnterRawMode(input, output); err != 0) RaiseHostError(err);
  if (IsTerminal(output)) {
    takenOutput = output;
    TerminalWriteAll(output, kHideCursor);
  }
}

void TerminalEnterOutputOnlyMode(StandardStream output) {
  SetCrashCleanup(TerminalRestore);
  if (const int err = EnterOutputOnlyMode(output); err != 0) RaiseHostError(err);
  takenOutput = output;
  TerminalWriteAll(output, kHideCursor);
}

void TerminalRestore() {
  RestoreModes();
  const StandardStream output = takenOutput.exchange(kNoStream);
  // Its failure is not reported: the program is on its way out.
  if (output != kNoStream) {
    (void)WriteAllBytes(output, std::string_view(kGiveBack, sizeof kGiveBack - 1));
  }
}

void TerminalSize(StandardStream output, int& rows, int& columns) {
  if (!TerminalSizeOf(output, rows, columns)) {
    rows = 25;
    columns = 80;
  }
}

void TerminalWriteAll(StandardStream output, std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  // Once a terminating signal is pending, output that the terminal does
  // not take is dropped (signals.h), so a terminal that is not read cannot
  // hold the end of the run back.
  while (left > 0) {
    if (OutputAbandoned(output)) return;
    int err = 0;
    const int64_t written = WriteSome(output, next, left, err);
    if (written < 0) {
      if (StopWritingAfterSignal(output, false)) return;
      if (err == kHostInterrupted) continue;
      if (WaitForOutputRoom(output, err)) continue;
      // The run is ending by a signal (after a hangup nobody sees the
      // terminal): what is left to show is dropped, and the run ends as the
      // signal asks, not as a failure.
      if (PendingSignal() != 0) return;
      RunError error(ErrorNumberForHostError(err), ErrorAddressOf(std::source_location::current()),
                     err);
      if (output == kStandardOutput) error.hostPath = kStandardOutputName;
      throw error;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
    if (left > 0 && StopWritingAfterSignal(output, true)) return;
  }
}

std::string TerminalReadKey(StandardStream input, bool wait) {
  for (;;) {
    if (!pendingBytes.empty()) {
      DecodedKey decoded = DecodeKey(pendingBytes, false);
      if (decoded.length == 0) {
        // An ESC or a character that may go on: give the rest a moment.
        if (WaitForInput(input, kSequenceWaitMs, pendingBytes) == InputWait::kBytes) continue;
        decoded = DecodeKey(pendingBytes, true);
      }
      pendingBytes.erase(0, decoded.length);
      if (!decoded.key.empty()) return decoded.key;
      continue;
    }
    const InputWait waited = WaitForInput(input, wait ? -1 : 0, pendingBytes);
    if (waited == InputWait::kBytes) continue;
    if (!wait || waited == InputWait::kSignal || TakeResizeWake()) return {};
  }
}

void TerminalDrainKeys(StandardStream input) {
  pendingBytes.clear();
  DropTerminalInput(input);
  // What a pipe holds, or what came after the flush.
  for (int round = 0; round < 64 && WaitForInput(input, 0, pendingBytes) == InputWait::kBytes;
       ++round) {
  }
  pendingBytes.clear();
}

}  // namespace faprobe
