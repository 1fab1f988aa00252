// Runs the faprobe binary on a pseudo-terminal of 80 x 25, drives it with
// a signal or a key once its output shows a given text, and tells whether
// the terminal's modes were given back as they were before the run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace faprobe::test {

struct PtyScript {
  std::string signalAfter;  // once the output holds this text, send `signalNumber`
  int signalNumber = 0;
  std::string keyAfter;  // once the output holds this text, type `key` every 100 ms
  std::string key;       // (no key: nothing is typed)
  // Once the output holds `signalAfter`, the terminal's output is
  // suspended (as by its stop key) and no longer read: the signal is sent
  // once the program's write to it blocks, and the output stays suspended
  // until the program ends.
  bool blockOutput = false;
  // Standard input read from this file instead of the terminal (empty: the
  // terminal), so that only the output is a terminal.
  std::string inputPath;
  // Standard error on the terminal too, as in an interactive shell; else
  // /dev/null.
  bool errorsOnTerminal = false;
  // How often `signalNumber` is sent: first once the output holds
  // `signalAfter`, then again at every look at the output (one at least
  // every millisecond), until it was sent this often or the program ended.
  int signalCount = 1;
};

struct PtyRun {
  int exitCode = -1;            // the exit status, -1 when the program did not exit
  int termSignal = 0;           // the signal that killed it, if one did
  std::string output;           // every byte the program wrote to the terminal
  std::string errors;           // standard error, which goes to a file
  bool modesGivenBack = false;  // the terminal's modes after the run equal those before
  bool cursorShown = false;     // the last cursor change in the output shows it
  bool blockedInWrite = false;  // with blockOutput: the program was blocked in a write
  double signalToExitMs = -1;   // from the signal to the program's end
  int signalsSent = 0;          // how often the signal was sent
};

// Whether process `pid` is inside a write system call now.
bool BlockedInWrite(int pid);
// Waits up to `timeoutSeconds` until process `pid` is inside a write.
bool WaitUntilBlockedInWrite(int pid, int timeoutSeconds);

// TERM is xterm unless `environment` gives it; the entry "TERM" (no "=")
// leaves it unset.
PtyRun RunOnPty(const std::filesystem::path& cwd, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment, const PtyScript& script,
                int timeoutSeconds = 60);

}  // namespace faprobe::test
