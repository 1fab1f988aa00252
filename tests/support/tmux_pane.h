// A program run in a real terminal: a session of a private tmux server,
// 80x25, read back as text or cell by cell with its colours. One piece for
// every test that drives tmux.
//
// A server that a test starts here is killed and its socket file removed on
// every way out of the test process: StopTmuxServer, the normal exit, a
// terminating signal and a crash. Socket files that such servers left
// behind (a test process or the e2e script killed outright) are removed
// when the next server starts, once no server answers on them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/vt_screen.h"

namespace faprobe::test {

struct TmuxServer {
  std::string socket;  // the server's socket name (tmux -L)
  bool owned = false;  // started here: stopped here
};

bool TmuxAvailable();
// A text in single quotes for sh.
std::string ShellQuoted(std::string_view text);

// A server of the test's own, with one session `session` running
// `shellCommand` in an 80x25 pane without a status line.
void StartTmuxServer(TmuxServer& server, const std::string& session,
                     const std::string& shellCommand);
// A server that someone else started and stops (tests/terminal_e2e_test.sh).
TmuxServer ForeignTmuxServer(std::string_view socket);
// Kills an owned server and removes its socket file; nothing for a foreign one.
void StopTmuxServer(TmuxServer& server);

// Runs tmux on the server with `arguments`; gives what it wrote (standard
// output and error).
std::string Tmux(const TmuxServer& server, const std::string& arguments);
// tmux send-keys to `session`, each key name or text as one argument.
void SendKeys(const TmuxServer& server, const std::string& session,
              const std::vector<std::string>& keys);
// A pane format such as "#{cursor_flag}", without its line end.
std::string PaneFormat(const TmuxServer& server, const std::string& session,
                       const std::string& format);
std::string CapturePaneText(const TmuxServer& server, const std::string& session);
// The pane's cells with their colours, from capture-pane -e.
VtScreen CapturePaneScreen(const TmuxServer& server, const std::string& session);
// Polls the pane until its text holds `text`; false after the timeout.
bool WaitForPaneText(const TmuxServer& server, const std::string& session, std::string_view text,
                     int timeoutSeconds = 30);

}  // namespace faprobe::test
