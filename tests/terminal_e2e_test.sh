#!/usr/bin/env bash
# The program in a real terminal emulator: a private tmux server, killed at
# the end whatever happens, runs faprobe ($1) in 80x25 panes; the checks
# themselves (every cell against the screen model, the terminal given back
# after the normal end and after SIGTERM, escape sequences from the board
# shown as glyphs) are the TerminalPaneTest cases of faprobe_tests.
set -euo pipefail
binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
tests="$(dirname "$binary")/faprobe_tests"
command -v tmux >/dev/null || { echo "terminal e2e: tmux is not installed" >&2; exit 1; }
[[ -x "$tests" ]] || { echo "terminal e2e: $tests is missing" >&2; exit 1; }

socket="faprobe-e2e-$$-$RANDOM"
log="$(mktemp)"
cleanup() {
  tmux -L "$socket" -f /dev/null kill-server >/dev/null 2>&1 || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
  rm -f "$log"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

status=0
FAPROBE_TMUX_SOCKET="$socket" FAPROBE_E2E_BINARY="$binary" \
  "$tests" --gtest_filter='TerminalPaneTest.*' >"$log" 2>&1 || status=$?
# Every case must have run: none skipped, none missing.
if [[ "$status" != 0 ]] || grep -q '^\[  SKIPPED \]' "$log" ||
   ! grep -q '^\[  PASSED  \] 11 tests\.' "$log"; then
  cat "$log" >&2
  exit 1
fi
