#!/bin/sh
# Runs a Windows program of the cross build under wine, in the build's own
# wine prefix: cmake/wine_run.sh PREFIX WINE PROGRAM [ARGUMENT...]
# The prefix is made on first use. Its crash debugger is switched off (the
# AeDebug key names none), so a program that crashes ends at once with the
# exception's code instead of waiting in a debugger or ending as if it had
# succeeded.
set -eu
prefix="$1"
wine="$2"
shift 2
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/faprobe-ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/faprobe-ready" ]; then
      wineboot -i >/dev/null 2>&1
      key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
      "$wine" reg add "$key" /v Debugger /t REG_SZ /d faprobe-no-debugger /f >/dev/null 2>&1
      "$wine" reg add "$key" /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1
      touch "$prefix/faprobe-ready"
    fi
  ) 9>"$prefix.lock"
fi
exec "$wine" "$@"
