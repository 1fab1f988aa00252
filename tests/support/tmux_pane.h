// A program run in a real terminal: an 80x25 pane of a tmux server of the
// test's own, read back cell by cell with its colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace faprobe::board {

struct TmuxPane {
  std::string socket;  // the private server's socket name
};

bool TmuxAvailable();
// Starts `shellCommand` in a new 80x25 pane of a server of its own.
void StartPane(TmuxPane& pane, const std::string& shellCommand);
// Ends the server and everything running in it.
void StopPane(TmuxPane& pane);
// tmux send-keys with the given key names or texts.
void SendKeys(const TmuxPane& pane, const std::vector<std::string>& keys);
std::string CapturePaneText(const TmuxPane& pane);
// Polls the pane until its text holds `text`; false after the timeout.
bool WaitForText(const TmuxPane& pane, std::string_view text, int timeoutSeconds = 30);

// One cell of the pane as the terminal shows it.
struct PaneCell {
  std::string glyph = " ";  // UTF-8
  int foreground = 7;       // PC colour numbers
  int background = 0;
};
// The pane's 25 rows of 80 cells, from capture-pane -e.
std::vector<std::vector<PaneCell>> CapturePaneCells(const TmuxPane& pane);

// A text in single quotes for sh.
std::string ShellQuoted(std::string_view text);

}  // namespace faprobe::board
