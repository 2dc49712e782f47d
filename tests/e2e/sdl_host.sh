#!/usr/bin/env bash
# The window host on a real (virtual) X display: host_probe opens it on a test
# picture and logs what the program side receives; xdotool types and clicks.
# Checks the keystrokes in their DOS form, the wheel's steps, pointer positions in screen pixels
# at 2x scale and after a resize, the middle button, the one-shot Alt, Print
# Screen snapshots (pixels and numbering, the key never reaching the
# program), the window's own pixels, the tones written by the disk audio
# driver, closing the window, the picture shrunk on a display smaller than
# the screen, vh_map's message box for a start-up failure and its message
# without a display.
#
#   sdl_host.sh BUILD_DIR SOURCE_DIR
set -u

BUILD_DIR=$(cd "${1:?build dir}" && pwd)
SOURCE_DIR=${2:?source dir}
PROBE="$BUILD_DIR/bin/host_probe"
TITLE="Varnholt Map Utility"

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 0
    fi
done
[ -x "$PROBE" ] || { echo "FAIL: $PROBE was not built"; exit 1; }

WORK=$(mktemp -d)
XVFB_PID=""
PROBE_PID=""
MAP_PID=""
SMALL_XVFB_PID=""
cleanup() {
    [ -n "$PROBE_PID" ] && kill "$PROBE_PID" 2>/dev/null
    [ -n "$MAP_PID" ] && kill "$MAP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    [ -n "$SMALL_XVFB_PID" ] && kill "$SMALL_XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT
exec </dev/null

# Under LeakSanitizer: the desktop-bus library keeps a buffer to the end,
# which is not ours to free.
printf 'leak:libdbus-1.so\n' >"$WORK/lsan.supp"
export LSAN_OPTIONS="suppressions=$WORK/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# A display of our own: Xvfb picks a free number and tells us.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
done
[ -s "$WORK/display" ] || { echo "FAIL: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"
export XDG_CONFIG_HOME="$WORK/config"  # F11's setting, should a key reach it
echo "display $DISPLAY"

LOG="$WORK/probe.log"
SNAPS="$WORK/snaps"
mkdir -p "$SNAPS"

# Waits until the log holds at least N lines (or times out); prints nothing.
lines() { [ -f "$LOG" ] && wc -l <"$LOG" || echo 0; }
wait_lines() {
    local want=$1
    for _ in $(seq 100); do
        [ "$(lines)" -ge "$want" ] && return 0
        sleep 0.05
    done
    return 1
}
# Runs an input action and checks the log lines it adds.
#   expect "what" "expected lines (newline-separated)" command...
expect() {
    local what=$1 want=$2
    shift 2
    local before
    before=$(lines)
    "$@"
    local count
    count=$(printf '%s\n' "$want" | grep -c .)
    wait_lines $((before + count))
    sleep 0.15  # anything extra would show up now
    local got
    got=$(tail -n +$((before + 1)) "$LOG")
    if [ "$got" == "$want" ]; then
        pass "$what"
    else
        fail "$what"
        echo "  expected:"; printf '    %s\n' "$want"
        echo "  got:"; printf '    %s\n' "$got"
    fi
}

(cd "$WORK" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" exec "$PROBE" run "$LOG" "$SNAPS") \
    >"$WORK/probe.out" 2>&1 &
PROBE_PID=$!
wait_lines 1 || { echo "FAIL: the probe did not start"; cat "$WORK/probe.out"; exit 1; }
[ "$(head -n1 "$LOG")" == "ready" ] || { echo "FAIL: probe says $(head -n1 "$LOG")"; exit 1; }

WID=$(timeout 20 xdotool search --sync --onlyvisible --name "$TITLE" | head -n1)
[ -n "$WID" ] || { echo "FAIL: no window titled $TITLE"; exit 1; }
pass "window titled \"$TITLE\" is shown"

geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
[ "$geometry" == "1280x960" ] && pass "the window opens at 2x on a 1280x1024 display" ||
    fail "window geometry $geometry, expected 1280x960"

"$PROBE" check-window "$WID" 0 && pass "the window shows the picture in the palette colours" ||
    fail "window pixels"

xdotool mousemove --window "$WID" 640 480
timeout 5 xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"
sleep 0.2

expect "printable characters as typed" "key 65 0
key 122 0
key 57 0
key 32 0
key 126 0" xdotool type --delay 20 'Az9 ~'

expect "function keys" "key 0 59
key 0 60
key 0 64
key 0 68
key 0 134" xdotool key --delay 20 F1 F2 F6 F10 F12

# The wheel: up and down, the horizontal wheel (buttons 6 and 7) and Shift
# with the wheel as left and right.
expect "wheel steps" "wheel up
wheel down
wheel left
wheel right
wheel left
wheel right" bash -c "xdotool mousemove --window $WID 640 480 && xdotool click 4 && sleep 0.05 &&
    xdotool click 5 && sleep 0.05 && xdotool click 6 && sleep 0.05 && xdotool click 7 && sleep 0.05 &&
    xdotool keydown shift click 4 && sleep 0.05 && xdotool click 5 && xdotool keyup shift"

# A wait that reads the pointer without asking for the wheel gets no step:
# the rule is Input's, the same over this host as over the scripted one.
expect "the wheel does nothing in a wait that does not ask" "key 110 0
unasked wait
unasked wheel dropped" bash -c "xdotool mousemove --window $WID 640 480 && xdotool type n && sleep 0.3 &&
    xdotool click 5"

expect "cursor and editing keys" "key 0 72
key 0 80
key 0 75
key 0 77
key 0 71
key 0 79
key 0 73
key 0 81
key 0 82
key 0 83" xdotool key --delay 20 Up Down Left Right Home End Prior Next Insert Delete

expect "Enter, keypad Enter, Escape, Backspace, Tab" "key 13 0
key 13 0
key 27 0
key 8 0
key 9 0" xdotool key --delay 20 Return KP_Enter Escape BackSpace Tab

expect "keypad cursor keys with Num Lock off" "key 0 72
key 0 81" xdotool key --delay 20 KP_Up KP_Next

# Shift and Ctrl alone type nothing.
expect "a shifted letter" "key 81 0" xdotool key --delay 20 shift+q

expect "a left click at 2x lands on screen pixel (100,50)" "mouse 100 50 -1 0
mouse 100 50 0 0" xdotool mousemove --window "$WID" 201 101 click 1

expect "a right click in the last window pixel is screen pixel (639,479)" "mouse 639 479 0 -1
mouse 639 479 0 0" xdotool mousemove --window "$WID" 1279 959 click 3

expect "the pointer without a click" "key 119 0
pointer 320 240" xdotool mousemove --window "$WID" 640 481 key w

middle() {
    xdotool mousedown 2; sleep 0.1
    xdotool mousedown 1; sleep 0.1
    xdotool mouseup 2; sleep 0.1
    xdotool mouseup 1
}
expect "the middle button, alone or with the left, reads as no button" "mouse 320 240 -1 0
mouse 320 240 0 0" middle

both() {
    xdotool mousedown 1; sleep 0.1
    xdotool mousedown 3; sleep 0.1
    xdotool mouseup 1; sleep 0.1
    xdotool mouseup 3
}
expect "both buttons" "mouse 320 240 -1 0
mouse 320 240 -1 -1
mouse 320 240 0 -1
mouse 320 240 0 0" both

expect "one Alt report per press" "alt" xdotool key alt
held_alt() {
    xdotool keydown alt; sleep 0.8; xdotool keyup alt
}
expect "a held Alt is still one report" "alt" held_alt

expect "Print Screen never reaches the program" "key 120 0" xdotool key Print x
if [ -f "$SNAPS/snap0001.png" ]; then
    "$PROBE" check-snapshot "$SNAPS/snap0001.png" 0 && pass "snapshot 1 holds the screen's exact colours" ||
        fail "snapshot 1 pixels"
else
    fail "no snap0001.png"
fi

# Waits (at most 5 s) until the snapshot file is there and holds picture
# variant N; the file is written in place, so a half-written one is retried.
snapshot_shows() {
    for _ in $(seq 50); do
        [ -f "$1" ] && "$PROBE" check-snapshot "$1" "$2" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    [ -f "$1" ] && "$PROBE" check-snapshot "$1" "$2"
}

expect "the picture changes" "key 105 0
variant 1" xdotool key i
xdotool key Print
snapshot_shows "$SNAPS/snap0002.png" 1 &&
    pass "snapshot 2 takes the next number and the changed picture" || fail "snapshot 2"
"$PROBE" check-window "$WID" 1 && pass "the window shows the changed rows" || fail "window after a change"
rm -f "$SNAPS/snap0001.png"
xdotool key Print
snapshot_shows "$SNAPS/snap0001.png" 1 && [ ! -f "$SNAPS/snap0003.png" ] && pass "a freed number is taken again" ||
    fail "snapshot numbering: $(ls "$SNAPS")"

tones_then_bell() {
    xdotool key t; sleep 0.4; xdotool key b
}
expect "two tones and the bell" "key 116 0
tones
key 98 0
bell" tones_then_bell

expect "hiding and showing the pointer" "key 104 0
hidden
key 115 0
shown" xdotool key h s

# A smaller window: 1x, with black bars all round.
xdotool windowmove "$WID" 0 0
xdotool windowsize "$WID" 1000 900
sleep 0.5
"$PROBE" check-window "$WID" 1 && pass "a resized window shows the picture at 1x, letterboxed" ||
    fail "resized window"
expect "a click after the resize lands on screen pixel (10,20)" "mouse 10 20 -1 0
mouse 10 20 0 0" xdotool mousemove --window "$WID" $((180 + 10)) $((210 + 20)) click 1
expect "a click in the black bar lands on the nearest edge" "mouse 0 479 -1 0
mouse 0 479 0 0" xdotool mousemove --window "$WID" 5 895 click 1

expect "closing the window asks the program to quit" "quit" "$PROBE" close "$WID"
for _ in $(seq 50); do
    kill -0 "$PROBE_PID" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$PROBE_PID" 2>/dev/null; then
    fail "the probe is still running after the close"
else
    wait "$PROBE_PID"
    status=$?
    PROBE_PID=""
    [ "$status" -eq 0 ] && pass "the probe ended normally" || fail "probe exit status $status"
fi

# The disk audio driver wrote what the speaker played: 1000 Hz then 800 Hz,
# half a tick (27 ms) each, then the bell.
tones=$("$PROBE" audio "$WORK/audio.raw")
echo "$tones" | sed 's/^/  /'
awk '
    function near(v, want, tol) { return v >= want * (1 - tol) && v <= want * (1 + tol) }
    { hz[NR] = $2; ms[NR] = $3 }
    END {
        ok = NR == 3 && near(hz[1], 1000, 0.03) && near(ms[1], 27.5, 0.15) &&
             near(hz[2], 800, 0.03) && near(ms[2], 27.5, 0.15) &&
             near(hz[3], 750, 0.03) && near(ms[3], 125, 0.1)
        exit ok ? 0 : 1
    }' <<<"$tones" && pass "the tones follow each other at their pitches" || fail "tones"

# Sound through ALSA, which on a machine without a sound card fails: the
# tones are then silent, with nothing said on the terminal.
LOG="$WORK/alsa.log"
(cd "$WORK" && SDL_AUDIODRIVER=alsa exec "$PROBE" run "$LOG" "$SNAPS") >"$WORK/alsa.out" 2>&1 &
PROBE_PID=$!
if wait_lines 1 && WID=$(timeout 20 xdotool search --sync --onlyvisible --pid "$PROBE_PID" --name "$TITLE" | head -n1); then
    xdotool mousemove --window "$WID" 100 100
    expect "tones through ALSA" "key 116 0
tones
key 98 0
bell
key 113 0
bye" xdotool key --delay 50 t b q
    for _ in $(seq 50); do
        kill -0 "$PROBE_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$PROBE_PID" 2>/dev/null && kill "$PROBE_PID"
    wait "$PROBE_PID"
    status=$?
    [ "$status" -eq 0 ] && [ ! -s "$WORK/alsa.out" ] && pass "no sound card: silence, and nothing printed" ||
        fail "ALSA run: status $status, printed: $(cat "$WORK/alsa.out")"
else
    fail "the probe did not start for the ALSA run: $(cat "$WORK/alsa.out")"
fi
PROBE_PID=""

# A display smaller than the screen (600 x 400): the window opens on it
# whole, with the picture shrunk to fit, and so does the full screen; the
# pointer still finds its screen pixels.
Xvfb -displayfd 3 -screen 0 600x400x24 -nolisten tcp 3>"$WORK/small-display" >"$WORK/small-xvfb.log" 2>&1 &
SMALL_XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/small-display" ] && break
    sleep 0.1
done
LARGE_DISPLAY=$DISPLAY
export DISPLAY=":$(head -n1 "$WORK/small-display")"
LOG="$WORK/small.log"
(cd "$WORK" && XDG_CONFIG_HOME="$WORK/small-config" SDL_AUDIODRIVER=dummy exec "$PROBE" run "$LOG" "$SNAPS") \
    >"$WORK/small.out" 2>&1 &
PROBE_PID=$!
if wait_lines 1 && WID=$(timeout 20 xdotool search --sync --onlyvisible --pid "$PROBE_PID" --name "$TITLE" | head -n1); then
    sleep 0.3
    placed=$(xwininfo -id "$WID" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w, h, x, y }')
    read -r w h x y <<<"$placed"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 600 ] && [ $((y + h)) -le 400 ] &&
        pass "on a 600x400 display the window opens on the screen (${w}x${h}+${x}+${y})" ||
        fail "on a 600x400 display the window is ${w}x${h}+${x}+${y}"
    "$PROBE" check-window "$WID" 0 && pass "the window shows the picture shrunk to fit" || fail "shrunk window pixels"
    xdotool mousemove --window "$WID" 100 100
    timeout 5 xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"
    sleep 0.2
    # Window pixel (245, 183) of a 490 x 367 picture is screen pixel (320, 240).
    expect "a click in the shrunk window lands on its screen pixel" "mouse 320 240 -1 0
mouse 320 240 0 0" xdotool mousemove --window "$WID" 245 183 click 1
    xdotool key F11
    sleep 0.5
    placed=$(xwininfo -id "$WID" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h }')
    [ "$placed" == "600x400" ] && pass "F11 covers the small display" || fail "F11 on the small display: $placed"
    "$PROBE" check-window "$WID" 0 && pass "the full screen shows the picture shrunk to fit, with bars beside it" ||
        fail "shrunk full-screen pixels"
    # The picture is 533 x 400 from x = 33: window pixel (33 + 266, 200) is
    # screen pixel (320, 240).
    expect "a click on the shrunk full screen lands on its screen pixel" "mouse 320 240 -1 0
mouse 320 240 0 0" xdotool mousemove --window "$WID" 299 200 click 1
    expect "the probe ends" "key 113 0
bye" xdotool key q
    for _ in $(seq 50); do
        kill -0 "$PROBE_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill "$PROBE_PID" 2>/dev/null
    wait "$PROBE_PID" 2>/dev/null
else
    fail "the probe did not start on the small display: $(cat "$WORK/small.out")"
fi
PROBE_PID=""
kill "$SMALL_XVFB_PID" 2>/dev/null
wait "$SMALL_XVFB_PID" 2>/dev/null
SMALL_XVFB_PID=""
export DISPLAY=$LARGE_DISPLAY

# vh_map itself: Print Screen while the opening title box waits leaves the
# box open (the key never reaches the program); closing the window ends the
# program as F10 does, with the parameters saved.
VH_MAP="$BUILD_DIR/bin/vh_map"
if [ -x "$VH_MAP" ] && [ -f "$BUILD_DIR/data/Map.Dat" ]; then
    RUN="$WORK/run"
    mkdir -p "$RUN"
    cp "$BUILD_DIR/data/Map.Dat" "$BUILD_DIR/data/1650.000" "$BUILD_DIR/data/2950.000" "$RUN/"
    (cd "$RUN" && SDL_AUDIODRIVER=dummy exec "$VH_MAP") >"$WORK/vh_map.out" 2>&1 &
    MAP_PID=$!
    MAP_WID=$(timeout 10 xdotool search --sync --onlyvisible --pid "$MAP_PID" --name "$TITLE" | head -n1)
    if [ -n "$MAP_WID" ]; then
        xdotool mousemove --window "$MAP_WID" 10 10
        sleep 1
        snap() {
            local n
            n=$(ls "$RUN" | grep -c '^snap')
            xdotool key Print
            for _ in $(seq 50); do
                [ "$(ls "$RUN" | grep -c '^snap')" -gt "$n" ] && return 0
                sleep 0.05
            done
            return 1
        }
        snap && snap && cmp -s "$RUN/snap0001.png" "$RUN/snap0002.png" &&
            pass "vh_map: Print Screen leaves the title box as it was" || fail "vh_map: snapshots of the title box"
        xdotool key Escape
        sleep 0.5
        snap && ! cmp -s "$RUN/snap0002.png" "$RUN/snap0003.png" &&
            pass "vh_map: the next key closed the title box" || fail "vh_map: title box after Escape"
        # Quick clicks (press and release at once, as a touchpad tap) on the
        # Game title open its menu every time; Escape puts the map back.
        # A loaded machine may take its time to answer, so the screen is
        # looked at again for a few seconds before a click counts as lost.
        screen_becomes() {  # differs | equals: the map of snap0003
            local newest
            for _ in $(seq 12); do
                snap || return 1
                newest=$(printf '%s/snap%04d.png' "$RUN" "$(ls "$RUN" | grep -c '^snap')")
                if cmp -s "$RUN/snap0003.png" "$newest"; then
                    [ "$1" == equals ] && return 0
                elif [ "$1" == differs ]; then
                    return 0
                fi
                sleep 0.25
            done
            return 1
        }
        quick_ok=1
        for _ in 1 2 3; do
            xdotool mousemove --window "$MAP_WID" 10 10 click 1
            screen_becomes differs || quick_ok=0
            xdotool key Escape
            screen_becomes equals || quick_ok=0
        done
        [ "$quick_ok" == 1 ] && pass "vh_map: quick clicks on a menu title open the menu" ||
            fail "vh_map: a quick click on the Game title was lost"
        # A window manager may leave the window smaller than the screen:
        # the picture is shrunk to it, and the program goes on.
        small_ok=1
        for size in "100 70" "320 240" "640 479"; do
            xdotool windowsize "$MAP_WID" $size
            sleep 0.5
            xdotool key F2
            sleep 0.3
            snap || small_ok=0
            xdotool key Escape
            sleep 0.3
            kill -0 "$MAP_PID" 2>/dev/null || small_ok=0
        done
        xdotool windowsize "$MAP_WID" 1280 960
        [ "$small_ok" == 1 ] && pass "vh_map: a window smaller than the screen shows what fits" ||
            fail "vh_map: a window smaller than the screen ended the program"
        "$PROBE" close "$MAP_WID"
        for _ in $(seq 50); do
            kill -0 "$MAP_PID" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$MAP_PID" 2>/dev/null; then
            fail "vh_map still runs after its window was closed"
            kill "$MAP_PID"
        else
            wait "$MAP_PID"
            status=$?
            [ "$status" -eq 0 ] && [ "$(stat -c %s "$RUN/MParams.Dat" 2>/dev/null)" == 10 ] &&
                pass "vh_map: closing the window ends it with the parameters saved" ||
                fail "vh_map: closed window: status $status, $(ls -l "$RUN")"
        fi
    else
        fail "vh_map opened no window: $(cat "$WORK/vh_map.out")"
        kill "$MAP_PID" 2>/dev/null
    fi
    MAP_PID=""
fi

# vh_map started from a desktop menu in a directory without the data files:
# the message on standard output as ever, and, as nobody reads that, the
# same in a message box, which Enter closes.
if [ -x "$VH_MAP" ]; then
    EMPTY="$WORK/empty"
    mkdir -p "$EMPTY"
    (cd "$EMPTY" && SDL_AUDIODRIVER=dummy exec timeout 60 "$VH_MAP") >"$WORK/nofiles.out" 2>&1 &
    MAP_PID=$!
    # SDL's box has a title but no class, which xdotool's search passes over.
    BOX=""
    # A loaded machine can take a while to bring the box up: wait up to 30 s.
    for _ in $(seq 300); do
        BOX=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$TITLE\":" '$2 == t || index($0, " " t " ") { print $1; exit }')
        [ -n "$BOX" ] && break
        sleep 0.1
    done
    [ -n "$BOX" ] && pass "vh_map without its data files shows a message box" ||
        fail "vh_map without its data files showed no message box"
    [ -n "$BOX" ] && xdotool key --window "$BOX" Return
    wait "$MAP_PID"
    status=$?
    MAP_PID=""
    [ "$status" -eq 1 ] && [ "$(cat "$WORK/nofiles.out")" == "Cannot find file MAP.DAT...program terminated." ] &&
        pass "the message box closes with Enter; the text on standard output is unchanged" ||
        fail "without data files: status $status, printed: $(cat "$WORK/nofiles.out")"
fi

# vh_map without a display: a clear message and a failure status.
if [ -x "$VH_MAP" ] && [ -f "$BUILD_DIR/data/Map.Dat" ]; then
    GAME="$WORK/game"
    mkdir -p "$GAME"
    cp "$BUILD_DIR/data/Map.Dat" "$BUILD_DIR/data/1650.000" "$BUILD_DIR/data/2950.000" "$GAME/"
    # Neither variable set, and a display named that does not answer (the
    # message names it): SDL must not fall back to a driver that draws
    # nowhere.
    for case in "env -u DISPLAY -u WAYLAND_DISPLAY|vh_map: cannot open a window: no display (" \
                "env -u WAYLAND_DISPLAY DISPLAY=:199|vh_map: cannot open the display :199 ("; do
        how=${case%%|*}
        said=${case#*|}
        (cd "$GAME" && $how timeout 20 "$VH_MAP") >"$WORK/nodisplay.out" 2>&1
        status=$?
        # (SDL's own drivers may add lines of theirs.)
        message=$(grep '^vh_map:' "$WORK/nodisplay.out")
        if [ "$status" -eq 1 ] && [ "${message:0:${#said}}" == "$said" ]; then
            pass "vh_map without a display ($how) says so and fails ($message)"
        else
            fail "vh_map without a display ($how): status $status, $(cat "$WORK/nodisplay.out")"
        fi
    done
else
    fail "vh_map or the bundled data was not built"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; probe output:"
    cat "$WORK/probe.out"
    exit 1
fi
echo "all window host checks passed"
