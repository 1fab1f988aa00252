#!/usr/bin/env bash
# --no-input in the Windows program: standard input is never read, so the
# null device and a file of ESC bytes let the scan complete; a run that
# would ask for the areas ends with 64 and its line, the board as it was;
# and without the option the end of input at a key poll names --no-input,
# and no /dev/zero, which Windows does not have.
#   no_input_test.sh WINDOWS_COMMAND...
set -euo pipefail
windows=("$@")
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/faprobe-noinput.XXXXXX")"
trap 'rm -rf "$work"' EXIT
board="$work/board"
failures=0
printf '\033\033\033' >"$work/escapes"
printf 'UgD\r' >"$work/answer"

checksum() { (cd "$board" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
fail() {
  echo "$1: $2"
  failures=$((failures + 1))
}

# check NAME GROUPS INPUT STATUS STDERR-LINE OPTION...: one run of a fresh
# copy of the sample board; GROUPS "none" empties DBGROUP.CFG. STDERR-LINE
# is the last line expected on standard error ("" for a completion, whose
# last line is the sample's own warning of files missing).
check() {
  local name="$1" groups="$2" input="$3" expected="$4" line="$5"
  shift 5
  rm -rf "$board"
  mkdir -p "$board"
  cp -R "$repo/sample/board/." "$board/"
  [[ "$groups" == none ]] && : >"$board/c/BBS/DBGROUP.CFG"
  local before
  before="$(checksum)"
  local status=0
  (cd "$board/c/BBS" && TZ=UTC FAPROBE_DRIVE_C="$board/c" FAPROBE_DRIVE_D="$board/d" \
    exec "${windows[@]}" "$@" <"$input" >"$work/$name.stdout" 2>"$work/$name.stderr") ||
    status=$?
  [[ "$status" == "$expected" ]] || fail "$name" "exit code $status, not $expected"
  local last
  last="$(tail -n 1 "$work/$name.stderr")"
  if [[ -z "$line" ]]; then
    grep -aq "FAPROBE ran to completion" "$work/$name.stdout" || fail "$name" "the scan did not complete"
  elif [[ "$last" != "$line" ]]; then
    fail "$name" "standard error ends with: $(printf '%s' "$last" | cat -v)"
  fi
  if [[ "$expected" == 64 && "$(checksum)" != "$before" ]]; then
    fail "$name" "the board's files changed"
  fi
  echo "$name: exit $status"
}

check null-device groups /dev/null 0 "" --no-input '/S '
check escapes groups "$work/escapes" 0 "" --no-input '/S '
check no-area-source none "$work/answer" 64 \
  "faprobe: --no-input, and nothing chooses the areas to check: DBGROUP.CFG has no file-area group and the command line no area list; give the areas in parentheses, as in (FG), or an F group in DBGROUP.CFG; no area was checked and nothing was written" \
  --no-input '/S '
check input-ended groups /dev/null 0 \
  "faprobe: standard input ended at a key poll after 0 files, so the run stopped early; to run without a keyboard, give --no-input" \
  '/S '
if "${windows[@]}" --help | grep -q /dev/zero; then fail usage "names /dev/zero"; fi

if ((failures > 0)); then
  echo "$failures faults of --no-input"
  exit 1
fi
echo "--no-input reads nothing on Windows"
