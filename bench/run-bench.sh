#!/usr/bin/env bash
# The benchmark in one command: builds FAPROBE and the benchmark programs,
# then generates fresh boards under /tmp (or $FAPROBE_BENCH_WORK), runs
# FAPROBE and the baseline on each, one after the other, and prints the
# medians, the ratios, the peak memory and the targets. The boards are
# deleted afterwards. Extra arguments go to faprobe_benchrun, for example
#   bench/run-bench.sh --reps 3 --only 10k,100k
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FAPROBE_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target faprobe faprobe_benchrun
work=()
[ -n "${FAPROBE_BENCH_WORK:-}" ] && work=(--work "$FAPROBE_BENCH_WORK")
exec "$build/bench/faprobe_benchrun" --faprobe "$build/faprobe" \
  --baseline "$build/bench/faprobe_baseline" "${work[@]}" "$@"
