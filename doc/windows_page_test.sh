#!/usr/bin/env bash
# The Windows manual page: the page ($2) rendered by groff ($1) for Windows
# (doc/windows_page.sh), or the text file $3 when given (the zip's
# faprobe.txt). groff renders it without a warning; its lines end in CR LF;
# no word is broken at a line end, by hyphenation or after a hyphen; its
# tables are drawn; it tells how to run without a keyboard and from Task
# Scheduler in Windows' own terms, and names nothing that only Linux has.
set -euo pipefail
groff="$1"
page="$2"
text="${3:-}"
fail() { echo "windows page: $*" >&2; exit 1; }

warnings="$("$groff" -ww -t -man -Tascii -rwindows=1 -z "$page" 2>&1)"
[[ -z "$warnings" ]] || fail "groff warns:"$'\n'"$warnings"
if [[ -z "$text" ]]; then
  dir="$(mktemp -d)"
  trap 'rm -rf "$dir"' EXIT
  text="$dir/faprobe.txt"
  bash "$(dirname "$0")/windows_page.sh" "$groff" "$page" "$text"
fi

[[ -s "$text" ]] || fail "$text is empty"
bare="$(grep -c -v $'\r$' "$text" || true)"
((bare == 0)) || fail "$bare lines do not end in CR LF"
plain="$(tr -d '\r' <"$text")"
[[ "$plain" == *$'\nNAME\n'* ]] || fail "no NAME section"

broken="$(grep -nE '[[:alnum:]]-$' <<<"$plain" || true)"
[[ -z "$broken" ]] || fail "words broken at a line end:"$'\n'"$broken"
raw_tables="$(grep -nE '^ *(l l l\.|\.T[SE])' <<<"$plain" || true)"
[[ -z "$raw_tables" ]] || fail "tables not drawn:"$'\n'"$raw_tables"
grep -qE '^ +Offset +Width +Field$' <<<"$plain" || fail "no table of a file layout"

for wanted in '--no-input' '<NUL' 'schtasks /create' 'Program/script' 'Add arguments' \
              'Start in' 'Last Run Result' 'C:\BBS' 'set FAPROBE_DRIVE_C=E:\Boards\Zorv\C' \
              '--max-missing=50' '0x4B (75)'; do
  grep -qF -- "$wanted" <<<"$plain" || fail "it does not say $wanted"
done
# A literal ~/ among them, a home directory as Linux writes it.
# shellcheck disable=SC2088
for linux in '/dev/zero' '/dev/null' 'systemd' 'systemctl' 'crontab' 'SIGUSR1' 'kill -USR1' \
             'ulimit' 'journal' 'logrotate' 'dpkg' '/srv/' '/var/' '/usr/' '/etc/' '/tmp/' \
             '~/' 'man faprobe' 'flock' 'No such file or directory'; do
  found="$(grep -nF -- "$linux" <<<"$plain" || true)"
  [[ -z "$found" ]] || fail "it names $linux, which Windows does not have:"$'\n'"$found"
done
found="$(grep -nwE 'cron|FIFO|[a-z]+\([1-8]\)' <<<"$plain" || true)"
[[ -z "$found" ]] || fail "it names a Linux tool or manual page:"$'\n'"$found"
