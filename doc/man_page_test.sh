#!/usr/bin/env bash
# The manual page ($1, groff as $2): groff and man render it without a
# warning, its header names the program's version ($3), it has the sections
# of a command's manual page in their order, SEE ALSO names manual pages
# only, and the systemd units, the service's settings and the logrotate
# entry it shows are the ones in doc/examples/, line for line.
set -euo pipefail
page="$1"
groff="$2"
version="$3"
examples="$(dirname "$page")/examples"
fail() { echo "man page: $*" >&2; exit 1; }

warnings="$("$groff" -ww -man -Tutf8 -z "$page" 2>&1)"
[[ -z "$warnings" ]] || fail "groff warns:"$'\n'"$warnings"
if command -v man >/dev/null; then
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [[ -z "$warnings" ]] || fail "man warns:"$'\n'"$warnings"
fi

header="$(sed -n '/^\.TH /p' "$page")"
[[ "$header" == *"\"FAPROBE $version\""* ]] || fail "the header $header does not name FAPROBE $version"

sections="$(sed -n 's/^\.SH //p' "$page" | tr -d '"')"
expected="NAME
SYNOPSIS
DESCRIPTION
OPTIONS
OUTPUT
ENVIRONMENT
FILES
EXIT STATUS
EXAMPLES
SEE ALSO"
[[ "$sections" == "$expected" ]] ||
  fail "the sections are"$'\n'"$sections"$'\n'"instead of"$'\n'"$expected"

# The Linux page's SEE ALSO: the block for Windows (.if \n[windows]) and the
# lines that enclose the Linux one left out.
see_also="$(sed -n '/^\.SH "\{0,1\}SEE ALSO/,/^\.SH/p' "$page" | sed '1d;/^\.SH/d;/^$/d' |
  sed '/^\.if \\n\[windows\] \\{\\$/,/^\.\\}$/d;/^\.if !\\n\[windows\] \\{\\$/d;/^\.\\}$/d')"
[[ -n "$see_also" ]] || fail "SEE ALSO is empty"
while IFS= read -r line; do
  [[ "$line" =~ ^\.BR\ [a-z0-9._-]+\ \([1-9]\),?$ ]] ||
    fail "SEE ALSO names something other than a manual page: $line"
done <<<"$see_also"

rendered="$("$groff" -man -Tutf8 -P-cbou "$page" 2>/dev/null)"
for unit in "$examples"/*.service "$examples"/*.timer "$examples"/faprobe.default \
            "$examples"/faprobe.logrotate; do
  [[ -f "$unit" ]] || fail "no unit $unit"
  while IFS= read -r line; do
    [[ -z "$line" || "$line" == \#* ]] && continue
    grep -qF -- "$line" <<<"$rendered" ||
      fail "the page does not show this line of $(basename "$unit"): $line"
  done <"$unit"
done
