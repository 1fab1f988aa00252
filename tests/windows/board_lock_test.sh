#!/usr/bin/env bash
# Two runs of the Windows program (under wine) on one board: the first
# waits at the area prompt and holds the board's lock; a second run ends
# at once with exit code 75 and one line that names the first one's
# process, leaving the screen and the board alone; once the first has
# ended, the lock is free again and a run goes through.
#   board_lock_test.sh WINDOWS_COMMAND...
set -euo pipefail
windows=("$@")
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/faprobe-lock.XXXXXX")"
first=""
cleanup() {
  if [[ -n "$first" ]]; then kill "$first" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
board="$work/board"
cp -R "$repo/sample/board/." "$board/"
: >"$board/c/BBS/DBGROUP.CFG"  # no group: the first run asks for the areas
export TZ=UTC FAPROBE_DRIVE_C="$board/c" FAPROBE_DRIVE_D="$board/d"
cd "$board/c/BBS"

mkfifo "$work/answer"
exec 3<>"$work/answer"  # held open, so the first run's input never ends
"${windows[@]}" <"$work/answer" >"$work/first.out" 2>"$work/first.err" &
first=$!
for _ in $(seq 600); do
  grep -q "Enter file area identifiers" "$work/first.out" 2>/dev/null && break
  sleep 0.1
done
grep -q "Enter file area identifiers" "$work/first.out" || {
  echo "the first run never reached the prompt" >&2
  exit 1
}

before="$(sha256sum "$board/c/BBS/DATA"/* | sha256sum)"
status=0
"${windows[@]}" "(A)" </dev/null >"$work/second.out" 2>"$work/second.err" || status=$?
failures=0
if [[ "$status" != 75 ]]; then
  echo "second run: exit code $status, not 75" >&2
  failures=$((failures + 1))
fi
if ! grep -Eqx "faprobe: the board is in use by another run: process [1-9][0-9]* holds the lock on DBGROUP\.CFG \(.*DBGROUP\.CFG\); nothing was read or written; --wait-lock=SECONDS waits for it" \
  "$work/second.err" || [[ "$(wc -l <"$work/second.err")" != 1 ]]; then
  echo "second run: standard error is not the one line naming the holder:" >&2
  cat "$work/second.err" >&2
  failures=$((failures + 1))
fi
if [[ -s "$work/second.out" ]]; then
  echo "second run: it wrote on standard output" >&2
  failures=$((failures + 1))
fi
if [[ "$(sha256sum "$board/c/BBS/DATA"/* | sha256sum)" != "$before" ]]; then
  echo "second run: the area databases changed" >&2
  failures=$((failures + 1))
fi

# An empty answer chooses no area: the first run completes and gives the
# lock back with its end.
printf '\r' >&3
wait "$first" || {
  echo "first run: exit code $?" >&2
  failures=$((failures + 1))
}
first=""
exec 3>&-
status=0
"${windows[@]}" "(A)" </dev/zero >"$work/third.out" 2>"$work/third.err" || status=$?
if [[ "$status" != 0 ]] || ! grep -q "Processed" "$work/third.out"; then
  echo "a run after the first ended: exit code $status" >&2
  cat "$work/third.err" >&2
  failures=$((failures + 1))
fi
if ((failures > 0)); then
  echo "board_lock_test: $failures failed" >&2
  exit 1
fi
echo "board_lock_test: the second run was turned away ($(cat "$work/second.err")), and the lock went with the first"
