#!/usr/bin/env bash
# Peak memory of a headless run with GL (EGL, as tests and tools draw): the
# game booted on its busiest level, stepped and one 1080 x 1920 screenshot
# taken, beside the reference (tare_frame_bench --reference-headless: the
# same context drawing the reference scene once at that size and reading it
# back), interleaved, median of N runs each (the peak resident set, as the
# kernel counts it).
#   bench/headless/memory_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
level=$("$build/tare_frame_bench" --busiest)
printf 'step 10\nscreenshot %s/shot.png\nquit\n' "$data" > "$data/lines"
# The peak resident set of a command, in kilobytes.
peak_kb() { /usr/bin/time -f '%M' "$@" 2>&1 > /dev/null < "$data/lines" | tail -1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
game=() ref=()
for ((i = 0; i < runs; ++i)); do
  game+=("$(peak_kb "$build/tare" --headless --driver --map "$level" --size 1080x1920 --data-dir "$data/d$i")")
  ref+=("$(peak_kb "$build/tare_frame_bench" --reference-headless)")
done
g=$(printf '%s\n' "${game[@]}" | median)
r=$(printf '%s\n' "${ref[@]}" | median)
awk -v g="$g" -v r="$r" -v n="$runs" -v level="$level" 'BEGIN {
  ratio = r > 0 ? g / r : 0
  printf "peak memory headless with GL (median of %d, level %d, one 1080x1920 screenshot): game %.1f MB, reference %.1f MB, ratio %.2f\n",
         n, level, g / 1024, r / 1024, ratio
  printf "goal %s peak memory headless with GL: %.2fx the reference (goal <= 1.1)\n", ratio <= 1.1 ? "met    " : "MISSED ", ratio }'
