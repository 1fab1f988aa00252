#!/usr/bin/env bash
# Whole runs of the Windows program (under wine) against the Linux build's,
# on copies of the sample board: the same options and input must give the
# same bytes on standard output, the same exit code, the same board files
# afterwards (records written byte for byte) and the same report and audit
# rows. Each pair of runs uses one directory, so the host paths the runs
# show are the same too, but for their separators: the Windows program
# shows "\" between names wherever Linux shows "/", and a host path in its
# report or audit that holds a "/" fails the check. The summary's elapsed
# seconds are the one figure that depends on the moment (wine starts the
# program more slowly) and are left out of the comparison.
#   same_output_test.sh LINUX_PROGRAM WINDOWS_COMMAND...
set -euo pipefail
linux="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
windows=("$@")
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/faprobe-same.XXXXXX")"
trap 'rm -rf "$work"' EXIT
board="$work/board"
failures=0
removed=()   # board files that the next checks take away first
replaced=()  # board files that the next checks make directories in their place
devices=()   # names that Windows keeps for devices, made files of the board
fifos=()     # board files that the next checks make FIFOs in their place
high_names=no  # whether the next checks' board has names with bytes above 127

prepare() {
  rm -rf "$board"
  mkdir -p "$board"
  cp -R "$repo/sample/board/." "$board/"
  # Every file gets a fixed time first (the copy's own time would differ
  # between the two runs of a pair when they straddle a second, and the
  # audit lists the time of the board's dot-file), then the listed ones.
  find "$board" -type f -exec touch -d '2000-01-01 00:00:00' {} +
  while read -r day time path; do
    touch -d "$day $time" "$board/$path"
  done <"$repo/sample/file-times.txt"
  local file
  for file in "${removed[@]}"; do rm -f "$board/$file"; done
  for file in "${replaced[@]}"; do rm -f "$board/$file" && mkdir "$board/$file"; done
  # A FIFO gets a fixed time as well: the audit lists it with its time.
  for file in "${fifos[@]}"; do
    rm -f "$board/$file" && mkfifo "$board/$file" && touch -d '2000-01-01 00:00:00' "$board/$file"
  done
  ((${#devices[@]} == 0)) || add_device_names
  [[ "$high_names" == no ]] || add_high_names
}

# append_record AREA NAME: a copy of the area database's first record with
# the file name NAME (bytes of code page 437) put in, appended to it.
append_record() {
  local record="$work/record"
  head -c 582 "$repo/sample/board/c/BBS/DATA/$1.DAT" >"$record"
  printf '%-12s' "$2" | dd of="$record" bs=1 seek=382 conv=notrunc status=none
  cat "$record" >>"$board/c/BBS/DATA/$1.DAT"
}

# Files named as Windows' devices, made from the Linux side as a share or an
# unpacked archive makes them: in the area directory C:\FILES\UTILS, each
# with a record of its own appended to UTILS.DAT (a copy of its first
# record with the name put in), and PRN with a record and no file; in
# C:\FILES\GAMES, files that no record names, for the audit's listing,
# with two whose names end in a dot and a blank, which Windows' own path
# rules would cut off.
add_device_names() {
  local name
  for name in "${devices[@]}" PRN; do
    append_record UTILS "$name"
    [[ "$name" == PRN ]] && continue
    printf 'the file %s\r\n' "$name" >"$board/c/FILES/UTILS/$name"
    touch -d '1995-05-05 12:00:00' "$board/c/FILES/UTILS/$name"
  done
  for name in NUL LPT1.TXT 'CONOUT$' COM9 TRAIL. 'BLANK '; do
    printf 'no record names %s\r\n' "$name" >"$board/c/FILES/GAMES/$name"
    touch -d '1996-06-06 18:00:00' "$board/c/FILES/GAMES/$name"
  done
}

# Names with bytes above 127, in C:\FILES\UTILS: records in code page 437
# and files named in UTF-8, as a board copied onto Linux has them. A record
# finds the file spelt as its code page 437 form, or as that form in
# another case of the letters A to Z alone: CAF\x82.ZIP and caf\x82.zip
# find Café.zip, \x84RGER.TXT finds ärger.txt, and \x8ERGER.TXT (Ä) and
# CAF\x90.ZIP (É) find nothing, though Windows itself would open ärger.txt
# and Café.zip by those names. Files that no record names, one of them with
# a character that code page 437 has not, are for the audit.
add_high_names() {
  local name
  for name in $'CAF\x82.ZIP' $'caf\x82.zip' $'\x84RGER.TXT' $'\x8eRGER.TXT' $'CAF\x90.ZIP' \
    $'NA\xa5A.TXT' MIXED.ZIP; do
    append_record UTILS "$name"
  done
  for name in Café.zip ärger.txt NAÑA.TXT Mixed.Zip Zoë€.txt ÉTÉ.TXT; do
    printf 'the file %s\r\n' "$name" >"$board/c/FILES/UTILS/$name"
    touch -d '1997-07-07 07:00:00' "$board/c/FILES/UTILS/$name"
  done
}

# The Windows run's CSV files and standard error with the host paths of the
# board turned back to "/", after a check that none of them held a "/".
turn_windows_paths() {
  local out="$1" file status=0
  local shown
  shown="$(printf '%s' "$board" | tr '/' '\\')"
  for file in "$out.stderr" $(cd "$board" && find . -name '*.csv' -type f); do
    [[ "$file" == ./* ]] && file="$board/${file#./}"
    if grep -qF "$board" "$file"; then
      echo "$(basename "$out"): $file shows a host path with \"/\""
      status=1
    fi
    # A host path of the board: its directory as shown, up to the end of
    # the CSV field or of the parenthesis it stands in. In a CSV file a
    # backslash of a host path is written twice, each separator too.
    perl -e 'my ($shown, $file) = @ARGV;
      open(my $in, "<", $file) or die "$file: $!"; local $/; my $text = <$in>; close $in;
      my $mixed = 0;
      if ($file =~ m{\.csv$}) {
        (my $doubled = $shown) =~ s{\\}{\\\\}g;
        $text =~ s{(\Q$doubled\E[^,"\r\n)]*)}{my $p = $1; $mixed = 1 if $p =~ m{/}; $p =~ s{\\\\}{/}g; $p}ge;
      }
      $text =~ s{(\Q$shown\E[^,"\r\n)]*)}{my $p = $1; $mixed = 1 if $p =~ m{/}; $p =~ tr{\\}{/}; $p}ge;
      open(my $out, ">", $file) or die "$file: $!"; print $out $text; close $out;
      exit($mixed ? 3 : 0);' "$shown" "$file" || {
      echo "$(basename "$out"): $file shows a host path with both separators"
      status=1
    }
  done
  return "$status"
}

# run OUT INPUT PROGRAM... -- ARGUMENTS: one run in the board's C:\BBS.
run() {
  local out="$1" input="$2"
  shift 2
  local status=0
  (cd "$board/c/BBS" && TZ=UTC FAPROBE_DRIVE_C="$board/c" FAPROBE_DRIVE_D="$board/d" \
    "$@" <"$input" >"$out.stdout" 2>"$out.stderr") || status=$?
  echo "$status" >"$out.status"
  sed -i 's/^\( *Elapsed Time *\)[0-9]* /\1N /' "$out.stdout"
  if [[ "$out" == *.windows ]] && ! turn_windows_paths "$out"; then
    failures=$((failures + 1))
  fi
  # The usage names each host's own way to run without a keyboard: the
  # Linux one names /dev/zero too, which Windows does not have.
  sed -z -i 's| (or the key polls </dev/zero), or the run stops at\nthe first key poll\.|, or the run stops at the first key poll.|' \
    "$out.stdout"
  (cd "$board" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$out.files"
}

# check NAME INPUT ARGUMENT...: the two programs on fresh copies. With
# windows_only, the arguments that the Windows run takes before them;
# with parts, what is compared.
windows_only=()
parts=(stdout status files)
check() {
  local name="$1" input="$2"
  shift 2
  prepare
  run "$work/$name.linux" "$input" "$linux" "$@"
  prepare
  run "$work/$name.windows" "$input" "${windows[@]}" "${windows_only[@]}" "$@"
  local part
  for part in "${parts[@]}"; do
    if ! cmp -s "$work/$name.linux.$part" "$work/$name.windows.$part"; then
      echo "$name: the $part differs (Linux, then Windows):"
      diff <(cat -v "$work/$name.linux.$part") <(cat -v "$work/$name.windows.$part") | head -20 ||
        true
      failures=$((failures + 1))
    fi
  done
  echo "$name: exit $(cat "$work/$name.linux.status"), $(wc -c <"$work/$name.linux.stdout") bytes"
}

# Keys from /dev/zero are never ESC; a file with ESC in it ends the run at
# the first key poll.
escape="$work/escape"
printf '\033' >"$escape"
check sample /dev/zero /S /D /E D
check all-areas /dev/zero /M /S /D
check no-options /dev/zero
check escape "$escape" /S /D
check report /dev/zero --report=report.csv /S /D /E D
check audit /dev/zero --audit=audit.csv /S /E D
check dry-run /dev/zero --dry-run /S /D /E D
check strict /dev/zero --strict /S /D /E D
# Standard input never read: the null device's end is not seen.
check no-input /dev/null --no-input --strict /S /D /E D
check help /dev/null --help
# The help words of DOS and Windows, each an argument of its own.
check help-slash-question /dev/null '/?'
check help-dash-question /dev/null '-?'
check help-slash-h /dev/null /h
check help-slash-capital-h /dev/null /M /H
check version /dev/null --version
check bad-option /dev/null --no-such-option

# --log: the same lines on both, each ended by the host's own line end (LF
# on Linux, CR LF on Windows); the first line's time is the moment's own
# and only its form is compared.
log_check() {
  local name="$1"
  shift
  prepare
  run "$work/$name.linux" /dev/zero "$linux" --log "$@"
  prepare
  run "$work/$name.windows" /dev/zero "${windows[@]}" --log "$@"
  local first='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\+00:00 faprobe '
  local side
  for side in linux windows; do
    if ! head -n 1 "$work/$name.$side.stdout" | grep -qE "$first"; then
      echo "$name: the $side log's first line is not the time and the version"
      failures=$((failures + 1))
    fi
  done
  if grep -q $'\r' "$work/$name.linux.stdout" ||
    [[ "$(grep -c $'\r$' "$work/$name.windows.stdout")" != "$(wc -l <"$work/$name.windows.stdout")" ]]; then
    echo "$name: a line end is not the host's"
    failures=$((failures + 1))
  fi
  sed -e '1s/^[^ ]* //' -e 's/$/\r/' "$work/$name.linux.stdout" >"$work/$name.linux.crlf"
  sed -e '1s/^[^ ]* //' "$work/$name.windows.stdout" >"$work/$name.windows.crlf"
  local part
  for part in crlf status files; do
    if ! cmp -s "$work/$name.linux.$part" "$work/$name.windows.$part"; then
      echo "$name: the $part differs (Linux, then Windows):"
      diff <(cat -v "$work/$name.linux.$part") <(cat -v "$work/$name.windows.$part") | head -20 ||
        true
      failures=$((failures + 1))
    fi
  done
  echo "$name: exit $(cat "$work/$name.linux.status"), $(wc -l <"$work/$name.linux.stdout") lines"
}
log_check log /S /D /E D
replaced=(c/BBS/DATA/GAMES.DAT)
log_check log-error-report /S /D /E D
replaced=()

removed=(c/BBS/DATABASE.CFG)
check no-database /dev/zero /S /D
removed=(c/FILES/UTILS/VIEWER.ZIP c/BBS/DATA/UTILS.DAT)
check missing-area-database /dev/zero /S /D /E D
# An area directory left empty, as a mount point whose share did not
# mount: --max-missing leaves that area's database as it was.
removed=(c/FILES/GAMES/BLOCKS.ZIP c/FILES/GAMES/CHESS.ARJ)
check max-missing /dev/zero --strict --max-missing=50 /S /D /E D
# An area database that is a directory: the run ends with the error report
# and 255.
removed=()
replaced=(c/BBS/DATA/GAMES.DAT)
check error-report /dev/zero /S /D /E D
replaced=()
# Files of the board named as Windows' devices are files like any other:
# found where they are, missing where they are not, listed by the audit;
# the lines on standard error are the same too.
devices=(NUL.ZIP CON COM1.ZIP AUX 'CONIN$')
parts=(stdout status files stderr)
check device-names /dev/zero --report=report.csv --audit=audit.csv /S /D /E D
devices=()
parts=(stdout status files)
# Names with bytes above 127 (add_high_names), on a board in a directory
# whose name no ANSI code page holds whole (ó with Ω, μ, έ, γ), named by
# FAPROBE_DRIVE_C; the report and the audit are named with such characters
# too. wine hands a program the host's names and its arguments as the
# locale's encoding has them: the runs are made in a UTF-8 locale.
high_names=yes
parts=(stdout status files stderr)
board_as_ever="$board"
board="$work/bóard-Ωμέγα"
LC_ALL=C.UTF-8 check high-names /dev/zero --report=rapport-é.csv --audit=Prüfung-Ω.csv /S /D /E D
board="$board_as_ever"
high_names=no
# FIFOs where a record names a file (VIEWER.ZIP) and where none does: the
# first is missing, "not a regular file" in the report, the second is
# unmatchable in the audit, for the same reason.
fifos=(c/FILES/UTILS/VIEWER.ZIP c/FILES/GAMES/PIPE.ZIP)
check fifos /dev/zero --report=report.csv --audit=audit.csv /S /D /E D
fifos=()
parts=(stdout status files)
# The user's --report=NUL is Windows' null device: the run is the one
# without a report, and no file is made.
windows_only=(--report=NUL)
check report-nul /dev/zero /S /D /E D
windows_only=()

# The table of disguised options and DOS text
# (tests/support/option_word_cases.txt): a disguised option ends the
# Windows program with 64 and nothing on standard output before it reads or
# writes anything of the board, as the whole runs of the Linux program show
# there; DOS text runs as the Linux program's does. wine hands a program
# the characters of its arguments as the locale's encoding has them, so
# these runs are made in a UTF-8 locale; arguments that are no UTF-8 have
# no characters a Windows program could be given, and are left out.
refused_run() {
  local name="$1"
  shift
  prepare
  (cd "$board" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/$name.before"
  run "$work/$name.windows" /dev/zero "${windows[@]}" "$@"
  local status
  status="$(cat "$work/$name.windows.status")"
  if [[ "$status" != 64 || -s "$work/$name.windows.stdout" ]] ||
    ! cmp -s "$work/$name.before" "$work/$name.windows.files"; then
    echo "$name: not refused: exit $status, $(wc -c <"$work/$name.windows.stdout") bytes" \
      "on standard output, $(cat "$work/$name.windows.stderr" | head -c 200)"
    diff "$work/$name.before" "$work/$name.windows.files" | head -5 || true
    failures=$((failures + 1))
  fi
}
table_case=0
while IFS= read -r line; do
  [[ -z "$line" || "$line" == \#* ]] && continue
  IFS=$'\t' read -r -a fields <<<"$line"
  arguments=()
  utf8=yes
  for field in "${fields[@]:1}"; do
    printf -v argument '%b' "$field"
    printf '%s' "$argument" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || utf8=no
    arguments+=("$argument")
  done
  [[ "$utf8" == yes ]] || continue
  table_case=$((table_case + 1))
  if [[ "${fields[0]}" == none ]]; then
    LC_ALL=C.UTF-8 check "dos-text-$table_case" /dev/zero "${arguments[@]}"
  else
    LC_ALL=C.UTF-8 refused_run "disguised-$table_case" "${arguments[@]}"
  fi
done <"$repo/tests/support/option_word_cases.txt"
if ((table_case < 30)); then
  echo "only $table_case cases of tests/support/option_word_cases.txt were run"
  failures=$((failures + 1))
fi
echo "option words: $table_case cases of the table"

# The Windows program's own drive C: (FAPROBE_WINDOWS_DRIVE_C names its
# host directory): the board's C: at its root and no variable for it, where
# the Linux program has its variable.
if [[ -n "${FAPROBE_WINDOWS_DRIVE_C:-}" ]]; then
  own="$FAPROBE_WINDOWS_DRIVE_C"
  [[ -d "$own" ]] || "${windows[@]}" --version >/dev/null  # makes the wine prefix
  compare_own() {
    local out="$1"
    shift
    rm -rf "$own/BBS" "$own/FILES"
    cp -R "$repo/sample/board/c/." "$own/"
    while read -r day time path; do
      [[ "$path" == c/* ]] && touch -d "$day $time" "$own/${path#c/}"
    done <"$repo/sample/file-times.txt"
    local status=0
    (cd "$own/BBS" && env -u FAPROBE_DRIVE_C -u FAPROBE_DRIVE_D TZ=UTC "$@" /S /D /E D \
      </dev/zero >"$out.stdout" 2>/dev/null) || status=$?
    echo "$status" >"$out.status"
    sed -i 's/^\( *Elapsed Time *\)[0-9]* /\1N /' "$out.stdout"
    (cd "$own" && find BBS FILES -type f -print0 | sort -z | xargs -0 sha256sum) >"$out.files"
  }
  compare_own "$work/own.linux" env FAPROBE_DRIVE_C="$own" "$linux"
  compare_own "$work/own.windows" "${windows[@]}"
  rm -rf "$own/BBS" "$own/FILES"
  for part in stdout status files; do
    if ! cmp -s "$work/own.linux.$part" "$work/own.windows.$part"; then
      echo "own-drive-c: the $part differs"
      failures=$((failures + 1))
    fi
  done
  echo "own-drive-c: exit $(cat "$work/own.linux.status"), $(wc -c <"$work/own.linux.stdout") bytes"
fi

if ((failures > 0)); then
  echo "$failures differences between the Linux and the Windows program"
  exit 1
fi
echo "the Windows program's runs are the Linux program's, byte for byte"
