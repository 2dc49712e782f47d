#!/usr/bin/env bash
# What a key costs in the real window: vh_map runs on a virtual display in a
# fresh game directory with the host's timing trace on (VH_HOST_TRACE), and
# this script reports
#   - start-up: from starting the program to its first frame shown;
#   - idle: the share of one core used while the main loop waits;
#   - CPU per key: 40 scrolls (Down and Up in turn), the CPU time they took
#     less the idle cost of the same time, per key;
#   - key to frame: from the host receiving a key's event to the frame that
#     answers it being shown, for the scrolls and for opening the Game menu
#     (Enter in the keyboard menu after Alt).
# CPU time is the scheduler's count in /proc/PID/schedstat.
#
#   tools/window_speed.sh [BUILD_DIR [IDLE_SECONDS]]
# Exit status 1 when a figure is over its goal.
set -u

BUILD_DIR=$(cd "${1:-build}" && pwd)
IDLE_SECONDS=${2:-10}
VH_MAP="$BUILD_DIR/bin/vh_map"
KEYS=40
KEY_GAP_MS=100

[ -r /proc/self/schedstat ] || { echo "no /proc/PID/schedstat here"; exit 2; }
source "$(dirname "$0")/virtual_display.sh"
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$WORK/config"
TRACE="$WORK/trace"
started=$(date +%s%N)
(cd "$WORK/game" && VH_HOST_TRACE="$TRACE" exec "$VH_MAP") >"$WORK/vh_map.out" 2>&1 &
MAP_PID=$!

WID=$(timeout 10 xdotool search --sync --onlyvisible --name "Varnholt Map Utility" | head -n1)
[ -n "$WID" ] || { echo "vh_map opened no window"; cat "$WORK/vh_map.out"; exit 2; }
for _ in $(seq 50); do
    grep -q '^first-frame' "$TRACE" 2>/dev/null && break
    sleep 0.1
done
first=$(awk '/^first-frame/ { print $2; exit }' "$TRACE")
[ -n "$first" ] || { echo "no first frame in the trace"; exit 2; }
startup_ms=$(awk -v a="$started" -v b="$first" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')

cpu_ns() { awk '{ print $1 }' "/proc/$MAP_PID/schedstat"; }
now_ns() { date +%s%N; }
over=0
goal() {  # goal VALUE LIMIT: notes a figure over its goal
    awk -v v="$1" -v g="$2" 'BEGIN { exit !(v <= g) }' || over=1
}

sleep 1
xdotool key --window "$WID" Escape  # the title box
sleep 1

c0=$(cpu_ns); w0=$(now_ns)
sleep "$IDLE_SECONDS"
c1=$(cpu_ns); w1=$(now_ns)
idle_rate=$(awk -v c=$((c1 - c0)) -v w=$((w1 - w0)) 'BEGIN { printf "%.6f", c / w }')
idle_percent=$(awk -v r="$idle_rate" 'BEGIN { printf "%.2f", 100 * r }')

keys=()
for i in $(seq "$KEYS"); do
    if [ $((i % 2)) -eq 1 ]; then keys+=(Down); else keys+=(Up); fi
done
lines_before=$(wc -l <"$TRACE")
c0=$(cpu_ns); w0=$(now_ns)
xdotool key --window "$WID" --delay "$KEY_GAP_MS" "${keys[@]}"
sleep 0.5
c1=$(cpu_ns); w1=$(now_ns)
per_key_ms=$(awk -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v r="$idle_rate" -v n="$KEYS" \
    'BEGIN { printf "%.3f", (c - r * w) / n / 1e6 }')

# The Game menu, 20 times: Alt, Enter (measured), Escape.
lines_menu=$(wc -l <"$TRACE")
for _ in $(seq 20); do
    xdotool key --window "$WID" alt
    sleep 0.1
    xdotool key --window "$WID" Return
    sleep 0.1
    xdotool key --window "$WID" Escape
    sleep 0.1
done
sleep 0.3

stats() {  # stats FROM_LINE TO_LINE KEY_NAMES: median, largest and count, in ms
    sed -n "$(($1 + 1)),$2p" "$TRACE" | awk -v k="^($3)\$" '$1 == "key-to-frame" && $2 ~ k { print $3 / 1e6 }' |
        sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "none"; exit }
                                             printf "%.3f %.3f %d", v[int((NR + 1) / 2)], v[NR], NR }'
}
read -r scroll_median scroll_max scroll_n < <(stats "$lines_before" "$lines_menu" "Down|Up")
read -r menu_median menu_max menu_n < <(stats "$lines_menu" '$' Return)

xdotool key --window "$WID" F10 2>/dev/null
for _ in $(seq 50); do
    kill -0 "$MAP_PID" 2>/dev/null || break
    sleep 0.1
done

echo "start-up to first frame: $startup_ms ms (goal 30)"
goal "$startup_ms" 30
echo "idle in the main loop: $idle_percent% of one core (goal 0.5)"
goal "$idle_percent" 0.5
echo "CPU per key: $per_key_ms ms over $KEYS scrolls (goal 2)"
goal "$per_key_ms" 2
echo "key to frame, scroll: median $scroll_median ms, largest $scroll_max ms of $scroll_n (goal 2)"
goal "$scroll_median" 2
echo "key to frame, opening the Game menu: median $menu_median ms, largest $menu_max ms of $menu_n (goal 0.5)"
goal "$menu_median" 0.5
if [ "$over" -ne 0 ]; then
    echo "over a goal"
    exit 1
fi
echo "every figure within its goal"
