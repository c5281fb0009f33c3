#!/usr/bin/env bash
# The desktop window under a virtual display (Xvfb, unless DISPLAY is set):
#  - cold start: from starting the process to its first frame on screen, the
#    game beside the reference window (tare_frame_bench --reference-window),
#    interleaved, median of N runs each;
#  - idle: CPU the game uses while its play view sits still (START and the
#    tap-to-start overlay tapped with xdotool; the first level's move already
#    taught, so no ghost hand loops), over a few seconds: muted (the goal's
#    figure: the loop and the picture), then with its music playing (the
#    music is made as it plays; the sound library mixes on a thread of its
#    own, here into its null output).
#   bench/desktop/desktop_bench.sh [BUILD_DIR] [RUNS] [IDLE_SECONDS]
set -euo pipefail
build=${1:-build}
runs=${2:-7}
seconds=${3:-10}
data=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb > /dev/null || { echo "desktop bench: no DISPLAY and no Xvfb (apt-get install xvfb)"; exit 0; }
  export DISPLAY=:$((90 + RANDOM % 100))
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb=$!
  sleep 1
fi
export ALSOFT_DRIVERS=null

# The first line "first frame N ms after start" of a command, timed from
# just before it starts.
first_frame() {
  TARE_START_NS=$(date +%s%N) "$@" 2> /dev/null | sed -n 's/.*first frame \([0-9.]*\) ms.*/\1/p' | head -1
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

game_ms=() ref_ms=()
for ((i = 0; i < runs; ++i)); do
  game_ms+=("$(TARE_FIRST_FRAME_EXIT=1 first_frame "$build/tare" --mute --data-dir "$data/cold$i")")
  ref_ms+=("$(first_frame "$build/tare_frame_bench" --reference-window)")
done
g=$(printf '%s\n' "${game_ms[@]}" | median)
r=$(printf '%s\n' "${ref_ms[@]}" | median)
awk -v g="$g" -v r="$r" -v n="$runs" 'BEGIN {
  ratio = r > 0 ? g / r : 0
  printf "desktop cold start to the first frame (median of %d): game %.0f ms, reference window %.0f ms, ratio %.2f\n",
         n, g, r, ratio
  printf "goal %s desktop cold start: %.2fx the reference window (goal <= 1.1)\n", ratio <= 1.1 ? "met    " : "MISSED ", ratio }'

if ! command -v xdotool > /dev/null; then
  echo "desktop idle: no xdotool (apt-get install xdotool)"
  exit 0
fi
echo '{"Taught_scale": 1}' > "$data/settings.json"
hz=$(getconf CLK_TCK)
# CPU of the whole process (all threads) over the seconds, in % of one core.
idle_cpu() {
  rm -rf "$data/idle"
  mkdir -p "$data/idle"
  cp "$data/settings.json" "$data/idle/"
  "$build/tare" "$@" --data-dir "$data/idle" --size 540x960 > /dev/null 2>&1 &
  game=$!
  sleep 5
  local win
  win=$(xdotool search --sync --pid "$game" | head -1)
  xdotool mousemove --window "$win" 270 750 click 1  # START
  sleep 3
  xdotool mousemove --window "$win" 270 850 click 1  # the tap-to-start overlay
  sleep 3
  local t0 t1
  t0=$(awk '{ print $14 + $15 }' "/proc/$game/stat")
  sleep "$seconds"
  t1=$(awk '{ print $14 + $15 }' "/proc/$game/stat")
  kill "$game" 2> /dev/null || true
  wait "$game" 2> /dev/null || true
  game=
  awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / s }'
}
muted=$(idle_cpu --mute)
music=$(idle_cpu)
echo "desktop play view, nothing moving, over $seconds s: $muted % of one core muted, $music % with its music playing"
awk -v m="$muted" 'BEGIN { printf "goal %s desktop idle play view: %.2f %% of one core (goal < 2)\n", m < 2 ? "met    " : "MISSED ", m }'
