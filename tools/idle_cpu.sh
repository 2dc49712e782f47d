#!/usr/bin/env bash
# How much of one core vh_map uses while it waits for the player: it runs on a
# virtual display in a fresh game directory, first waiting in the title box it
# opens with, then (after a key) in the main loop, SECONDS each, and its CPU
# time is read from /proc. The goal is under 0.5% of one core.
#
#   tools/idle_cpu.sh [BUILD_DIR [SECONDS]]
set -u

BUILD_DIR=$(cd "${1:-build}" && pwd)
SECONDS_IDLE=${2:-10}
VH_MAP="$BUILD_DIR/bin/vh_map"
GOAL_PERCENT=0.5

source "$(dirname "$0")/virtual_display.sh"
(cd "$WORK/game" && SDL_AUDIODRIVER=dummy exec "$VH_MAP") >"$WORK/vh_map.out" 2>&1 &
MAP_PID=$!

WID=$(timeout 10 xdotool search --sync --onlyvisible --name "Varnholt Map Utility" | head -n1)
[ -n "$WID" ] || { echo "vh_map opened no window"; cat "$WORK/vh_map.out"; exit 2; }
sleep 1  # let the start-up drawing finish

# CPU time from /proc: utime + stime of stat in clock ticks, and the
# scheduler's own count in nanoseconds (schedstat), which is finer.
cpu_ticks() { sed 's/^.*) //' "/proc/$MAP_PID/stat" | awk '{print $12 + $13}'; }
cpu_ns() { [ -r "/proc/$MAP_PID/schedstat" ] && awk '{print $1}' "/proc/$MAP_PID/schedstat" || echo ""; }
ticks_per_second=$(getconf CLK_TCK)
over=0
measure() {
    local what=$1
    local t0 t1 n0 n1
    t0=$(cpu_ticks)
    n0=$(cpu_ns)
    sleep "$SECONDS_IDLE"
    t1=$(cpu_ticks) || { echo "vh_map ended while $what"; exit 2; }
    n1=$(cpu_ns)
    local percent
    percent=$(awk -v t=$((t1 - t0)) -v hz="$ticks_per_second" -v s="$SECONDS_IDLE" \
        'BEGIN { printf "%.2f", 100 * t / hz / s }')
    local line="$what: $((t1 - t0)) clock ticks in ${SECONDS_IDLE} s = ${percent}% of one core"
    if [ -n "$n0" ] && [ -n "$n1" ]; then
        percent=$(awk -v n=$((n1 - n0)) -v s="$SECONDS_IDLE" 'BEGIN { printf "%.2f", 100 * n / 1e9 / s }')
        line="$line; scheduler: $(((n1 - n0) / 1000000)) ms = ${percent}%"
    fi
    echo "$line ($(ls "/proc/$MAP_PID/task" | wc -l) threads)"
    awk -v p="$percent" -v g="$GOAL_PERCENT" 'BEGIN { exit !(p < g) }' || over=1
}

xdotool mousemove --window "$WID" 640 480
measure "waiting in the title box"
xdotool key --window "$WID" Escape
sleep 1
measure "waiting in the main loop"
xdotool key --window "$WID" F10 2>/dev/null  # the window may be gone before the key is up
for _ in $(seq 50); do
    kill -0 "$MAP_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$MAP_PID" 2>/dev/null && echo "vh_map did not end on F10"

if [ "$over" -ne 0 ]; then
    echo "over the goal of ${GOAL_PERCENT}% of one core"
    exit 1
fi
echo "under the goal of ${GOAL_PERCENT}% of one core"
