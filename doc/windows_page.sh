#!/usr/bin/env bash
# The Windows zip's faprobe.txt ($3): the manual page ($2) rendered by groff
# ($1) with the register windows set, so that its Windows text stands in for
# the Linux text, as plain ASCII text with CR LF line ends. The page itself
# turns hyphenation off for Windows; tbl draws its tables.
set -euo pipefail
groff="$1"
page="$2"
out="$3"
"$groff" -t -man -Tascii -P-cbou -rwindows=1 "$page" >"$out.part"
sed -i 's/$/\r/' "$out.part"
mv "$out.part" "$out"
