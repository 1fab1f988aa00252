#!/usr/bin/env bash
# The README's sample run: it completes on a copy of the sample board, shows
# found, missing and skipped files with their sizes and stamps, and leaves
# the repository's sample files as they were.
#   sample_run_test.sh PROGRAM [windows]
# "windows" for the Windows program, which shows "\" between the names of
# a host path where the Linux program shows "/".
set -euo pipefail
binary="$1"
separator=/
[[ "${2:-}" == windows ]] && separator='\'
repo="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mktemp)"
errors="$(mktemp)"
trap 'rm -f "$out" "$errors"' EXIT

checksum() { (cd "$repo/sample" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
before="$(checksum)"

status=0
TZ=UTC FAPROBE="$binary" "$repo/sample/run-sample.sh" </dev/zero >"$out" 2>"$errors" || status=$?
fail() { echo "sample run: $*" >&2; cat -v "$out" >&2; exit 1; }

[[ "$status" == 0 ]] || fail "exit code $status"
expect() { grep -aqF -- "$1" "$out" || fail "no line with: $1"; }
expect "Found file areas :UgD"
expect "Working on: Games (names in other case)"
expect "  Found     C:\\FILES\\UTILS\\VIEWER.ZIP"
expect "Tue Mar 15, 1994 14:07:32"
expect "  Missing   c:\\files\\games\\maze.zip"
expect "  Skipped       D:\\CDROM"
expect "      Processed        8 files."
expect "      Found            5 files."
expect "      Missing          2 files."
expect "      FAPROBE ran to completion"
if grep -aqF "never visited" "$out"; then fail "the last record was visited"; fi
[[ "$(checksum)" == "$before" ]] || fail "the repository's sample files changed"

# Standard output byte for byte as kept in sample_run_expected.out (the
# elapsed seconds of a run of 0 or 1 seconds masked).
masked="$(mktemp)"
trap 'rm -f "$out" "$errors" "$masked"' EXIT
LC_ALL=C sed 's/Elapsed Time     [01] seconds/Elapsed Time ????? seconds/' "$out" >"$masked"
cmp -s "$masked" "$repo/tests/sample_run_expected.out" ||
  fail "standard output differs from tests/sample_run_expected.out"

# Standard error: the board's never-visited last record holds an area, one
# area's database is created, two files are missing, and the records (made
# by the board, with no size stored) say the two were found and the five
# found files had other sizes. The copy's
# directory stands as WORK.
expected_errors="faprobe: warning: area U (The last record, never visited), directory C:\\FILES\\UTILS, is record 6 of DATABASE.CFG, its last, which is never checked; the board needs one more record after it for the area to be checked
faprobe: warning: area U (New area, no database yet): its database C:\\BBS\\DATA\\NEWAREA .dat (host path WORK${separator}c${separator}BBS${separator}DATA${separator}NEWAREA.DAT) did not exist and was created empty; check the data path in SYSPATHS.CFG, C:\\BBS\\DATA
faprobe: warning: 2 of 7 files were missing, in 2 areas; --report=FILE lists them
faprobe: warning: since the last run that wrote these records: 2 newly missing, 0 back, 5 sizes differ; --report=FILE lists them"
actual_errors="$(sed -E 's#[/\\][^ ]*[/\\]faprobe-sample\.[A-Za-z0-9]+#WORK#' "$errors")"
[[ "$actual_errors" == "$expected_errors" ]] ||
  { echo "sample run: standard error was:" >&2; cat "$errors" >&2; exit 1; }
