#!/usr/bin/env bash
# The README's sample run: it completes on a copy of the sample board, shows
# found, missing and skipped files with their sizes and stamps, and leaves
# the repository's sample files as they were.
set -euo pipefail
binary="$1"
repo="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

checksum() { (cd "$repo/sample" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
before="$(checksum)"

status=0
TZ=UTC FAPROBE="$binary" "$repo/sample/run-sample.sh" </dev/zero >"$out" || status=$?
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
