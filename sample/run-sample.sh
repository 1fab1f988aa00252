#!/usr/bin/env bash
# Runs FAPROBE on a copy of the sample board, so that the files kept in the
# repository never change. Set FAPROBE to use another binary than
# build/faprobe, and FAPROBE_SAMPLE_KEEP=1 to keep the copy for a look.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
binary="${FAPROBE:-$here/../build/faprobe}"
if [[ ! -x "$binary" ]]; then
  echo "run-sample.sh: no program at $binary; build it first" >&2
  exit 1
fi
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"

work="$(mktemp -d "${TMPDIR:-/tmp}/faprobe-sample.XXXXXX")"
if [[ "${FAPROBE_SAMPLE_KEEP:-}" == 1 ]]; then
  echo "run-sample.sh: the board copy stays in $work" >&2
else
  trap 'rm -rf "$work"' EXIT
fi
cp -R "$here/board/." "$work/"
# Git keeps no file times: give the area files the times the board lists.
while read -r day time path; do
  touch -d "$day $time" "$work/$path"
done <"$here/file-times.txt"

# Drive C: and D: of the board, and C:\BBS as the current directory.
export FAPROBE_DRIVE_C="$work/c"
export FAPROBE_DRIVE_D="$work/d"
cd "$work/c/BBS"

# Sizes (/S and a blank), stamps (/D and a blank), and drive D: excluded
# (/E takes the rest of the line, so it comes last).
# Keys come from the terminal; without one (a script, CI), from /dev/zero,
# whose bytes are never ESC, so the whole run shows instead of ending at
# the first key poll as the end of redirected input would make it.
status=0
if [[ -t 0 ]]; then
  "$binary" /S /D /E D || status=$?
else
  "$binary" /S /D /E D </dev/zero || status=$?
fi
exit "$status"
