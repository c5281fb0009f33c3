#!/usr/bin/env bash
# CPU that the desktop window uses while the play view sits still, under a
# virtual display (Xvfb): start the game, tap START and the tap-to-start
# overlay, then count the process's CPU time over a few seconds.
#   bench/desktop/idle_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
data=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null || true; rm -rf "$data"' EXIT
sleep 1
DISPLAY=$display ALSOFT_DRIVERS=null "$build/tare" --mute --data-dir "$data" --size 540x960 > /dev/null 2>&1 &
game=$!
sleep 5
win=$(DISPLAY=$display xdotool search --sync --pid "$game" | head -1)
click() { DISPLAY=$display xdotool mousemove --window "$win" "$1" "$2" click 1; }
click 270 750   # START
sleep 3
click 270 850   # the tap-to-start overlay
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
if [ -n "${SHOT:-}" ]; then DISPLAY=$display xdotool key --window "$win" m; sleep 1; find "$data" -name "*.png" -exec cp {} "$SHOT" \; ; fi
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "desktop play view, nothing moving: %.2f %% of one core over %d s\n", 100 * (b - a) / hz / s, s }'
