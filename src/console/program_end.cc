#include "console/program_end.h"

#include <cstdint>
#include <string>

#include "base/ascii_text.h"
#include "base/version.h"
#include "console/console.h"
#include "host/clock.h"

namespace faprobe {

namespace {

constexpr int64_t kPauseBeforeKeyWaitNs = 300'000'000;

// The prompt after a report or a break, when neither standard handle is
// redirected: an empty line, the prompt, a short pause, then one key that
// is not shown. Keys pressed before or during the pause do not count.
void HitAnyKey() {
  if (ConsoleInputRedirected() || ConsoleOutputRedirected()) return;
  ConsoleWriteRaw("\r\nHit any key to return to system");
  PauseUnlessStopped(kPauseBeforeKeyWaitNs);
  ConsoleWaitForKey();  // empties the keyboard buffer first
  ConsoleDrainKeys();   // the second half of a key that came as two
  ConsoleWriteRaw("\r\n");
}

// The last step of every end: the log's last line ended, the terminal
// given back.
void RestoreQuietly() noexcept {
  ConsoleEndLastLine();
  try {
    ConsoleRestore();
  } catch (...) {
  }
}

}  // namespace

std::string ErrorReportText(const RunError& error) {
  std::string text = "\r\n";
  text.append(ErrorMessage(error.number));
  text.append(" in ");
  text.append("module ");
  text.append(kModuleName);
  text.append(" at address ");
  AppendHexDigits(error.address.segment, 4, HexLetters::kUpper, text);
  text.push_back(':');
  AppendHexDigits(error.address.offset, 4, HexLetters::kUpper, text);
  text.append("\r\n");
  return text;
}

int FinishProgram(int exitCode) {
  try {
    ConsoleFlush();
  } catch (const RunError& error) {
    // Output that could not be written is a failure, not a normal end.
    return FinishAbort(error);
  } catch (...) {
  }
  RestoreQuietly();
  return exitCode;
}

int FinishBreak() {
  try {
    ConsoleDrainKeys();
    try {
      ConsoleFlush();  // the typed text first, so that the mark lands after it
    } catch (...) {
    }
    ConsoleWriteRaw("*Break*");
    HitAnyKey();
  } catch (...) {
  }
  RestoreQuietly();
  return 0;
}

int FinishAbort(const RunError& error) {
  try {
    try {
      ConsoleFlush();
    } catch (...) {
    }
    ConsoleWriteRaw(ErrorReportText(error));
    HitAnyKey();
  } catch (...) {
  }
  RestoreQuietly();
  return kExitError;
}

}  // namespace faprobe
