#!/usr/bin/env bash
# Ctrl+C at the area prompt of the Windows program while the prompt reads
# a redirected standard input: the run ends as the scan's Ctrl+C ends it
# (exit code 130, the signal's line on standard error, nothing of the board
# written), both when the input never waits nor ends (/dev/zero, whose NUL
# bytes never answer) and when it waits for bytes that do not come (a pipe
# whose writer writes nothing). Wine hands a SIGINT of the program's
# process to the console's control handler as Ctrl+C.
#   prompt_interrupt_test.sh WINDOWS_COMMAND...
set -euo pipefail
windows=("$@")
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/faprobe-prompt.XXXXXX")"
writer=""
trap '[[ -n "$writer" ]] && kill "$writer" 2>/dev/null; rm -rf "$work"' EXIT
board="$work/board"
failures=0

checksum() { (cd "$board" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

# check NAME INPUT: one run at the prompt, ended by Ctrl+C.
check() {
  local name="$1" input="$2"
  rm -rf "$board"
  mkdir -p "$board"
  cp -R "$repo/sample/board/." "$board/"
  : >"$board/c/BBS/DBGROUP.CFG" # no group: the prompt asks
  local before
  before="$(checksum)"
  (cd "$board/c/BBS" && TZ=UTC FAPROBE_DRIVE_C="$board/c" FAPROBE_DRIVE_D="$board/d" \
    exec "${windows[@]}" <"$input" >"$work/$name.stdout" 2>"$work/$name.stderr") &
  local pid=$!
  local i
  for ((i = 0; i < 600; i++)); do
    grep -aq "FGHIJKLMN)"$'\r'"$" "$work/$name.stdout" 2>/dev/null && break
    sleep 0.1
  done
  # The prompt's "? " follows; the program then waits in its read.
  sleep 0.5
  kill -INT "$pid"
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$name: still running 10 s after Ctrl+C"
    kill -KILL "$pid"
    failures=$((failures + 1))
  fi
  local status=0
  wait "$pid" || status=$?
  local expected="faprobe: ended by SIGINT (Ctrl+C) after 0 files; their records are written, the rest were not checked"
  [[ "$status" == 130 ]] || { echo "$name: exit code $status, not 130"; failures=$((failures + 1)); }
  [[ "$(cat "$work/$name.stderr")" == "$expected" ]] ||
    { echo "$name: standard error: $(cat -v "$work/$name.stderr")"; failures=$((failures + 1)); }
  [[ "$(tail -c 5 "$work/$name.stdout")" == $')\r\n? ' ]] ||
    { echo "$name: standard output does not end with the prompt"; failures=$((failures + 1)); }
  [[ "$(checksum)" == "$before" ]] ||
    { echo "$name: the board's files changed"; failures=$((failures + 1)); }
  echo "$name: exit $status"
}

check endless-input /dev/zero
# The writer holds the pipe open and writes nothing until the test ends.
mkfifo "$work/silent"
sleep 600 >"$work/silent" &
writer=$!
check silent-pipe "$work/silent"

if ((failures > 0)); then
  echo "$failures faults at the prompt"
  exit 1
fi
echo "Ctrl+C ends the prompt on redirected input"
