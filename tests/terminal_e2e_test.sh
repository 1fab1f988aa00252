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
cleanup() { tmux -L "$socket" -f /dev/null kill-server >/dev/null 2>&1 || true; }
trap cleanup EXIT INT TERM

FAPROBE_TMUX_SOCKET="$socket" FAPROBE_E2E_BINARY="$binary" \
  "$tests" --gtest_filter='TerminalPaneTest.*' --gtest_brief=1 > "${TMPDIR:-/tmp}/$socket.log" 2>&1 \
  || { cat "${TMPDIR:-/tmp}/$socket.log" >&2; rm -f "${TMPDIR:-/tmp}/$socket.log"; exit 1; }
# Skipped cases would pass silently: all of them must have run.
if grep -q 'SKIPPED' "${TMPDIR:-/tmp}/$socket.log"; then
  cat "${TMPDIR:-/tmp}/$socket.log" >&2; rm -f "${TMPDIR:-/tmp}/$socket.log"; exit 1
fi
rm -f "${TMPDIR:-/tmp}/$socket.log"
