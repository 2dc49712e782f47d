#!/usr/bin/env bash
# vh_map as a player meets it: the real program in a window on a virtual X
# display, driven with the mouse and the keyboard through xdotool, checked
# through Print Screen snapshots and the files of the game directory.
#
#   run 1: the first run shows the title box over the map; F10 writes
#          "MParams.Dat" as 2000, 1, 1, 1, 0.
#   run 2: the same start picture; a new game 7 of the 1650 scenario through
#          the Game menu; scrolling; a movement model shown, removed and
#          shown again with F5; a route of several turns picked by clicks,
#          scrolled along and cleared; the window closed by the window manager's
#          close, which saves the parameters as F10 does.
#   run 3: the new game and the window position come back; a hex edited and
#          the edit taken back with F6; a hex edited
#          through the Hex menu gets its army icon, drawn inside its hex only;
#          the base data chosen through the Game menu, then the game loaded
#          again through "Load Game"; the Help menu opened with Alt and the
#          cursor keys, and an Alt pressed in the Game menu forgotten when it
#          closes; the window's title names the game whose title box shows;
#          F11 with no window manager covers the screen.
#   run 3b: that full screen comes back at start, and F11 puts the window
#          back where it opens.
#   run 4: the mouse wheel scrolls two rows or columns a notch, and only in
#          the main loop; the window's title names the game and the hex under
#          the pointer; a Shift+click marks a hex seen and the title gives
#          its age; a click on a hex in the Go To box goes there as typing
#          its number does; under a window manager (openbox, when installed)
#          F11 makes the window cover the screen, a click still hits the same
#          hex, and the choice is remembered.
#   run 5: on a display smaller than the screen the window opens whole,
#          the screen shrunk to fit it, and clicks find their cells; so too on
#          the full screen.
#
#   vh_map_window.sh BUILD_DIR SOURCE_DIR
# Set VH_E2E_KEEP=DIR to keep the snapshots in DIR.
set -u

BUILD_DIR=$(cd "${1:?build dir}" && pwd)
SOURCE_DIR=$(cd "${2:?source dir}" && pwd)
VH_MAP="$BUILD_DIR/bin/vh_map"
PROBE="$BUILD_DIR/bin/host_probe"
PIXELS="$BUILD_DIR/bin/snapshot_pixels"
TITLE="Varnholt Map Utility"

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 0
    fi
done
[ -x "$VH_MAP" ] || { echo "FAIL: $VH_MAP was not built"; exit 1; }
[ -x "$PIXELS" ] || { echo "FAIL: $PIXELS was not built"; exit 1; }
[ -x "$PROBE" ] || { echo "FAIL: $PROBE was not built"; exit 1; }
for f in Map.Dat 1650.000 2950.000; do
    [ -f "$BUILD_DIR/data/$f" ] || { echo "FAIL: $BUILD_DIR/data/$f was not built"; exit 1; }
done

WORK=$(mktemp -d)
GAME="$WORK/game"
SHOTS="$WORK/shots"
mkdir -p "$GAME" "$SHOTS"
XVFB_PID=""
APP_PID=""
WM_PID=""
SMALL_XVFB_PID=""
cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    [ -n "$SMALL_XVFB_PID" ] && kill "$SMALL_XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    if [ -n "${VH_E2E_KEEP:-}" ]; then
        mkdir -p "$VH_E2E_KEEP" && cp "$SHOTS"/*.png "$VH_E2E_KEEP"/ 2>/dev/null
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
exec </dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {  # check "what" command...: passes when the command succeeds
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
fatal() {
    echo "FAIL: $*"
    [ -f "$WORK/app.out" ] && sed 's/^/  vh_map: /' "$WORK/app.out"
    exit 1
}

# A display of our own: Xvfb picks a free number and tells us.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
done
[ -s "$WORK/display" ] || { echo "FAIL: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$WORK/config"
echo "display $DISPLAY"

cp "$BUILD_DIR/data/Map.Dat" "$BUILD_DIR/data/1650.000" "$BUILD_DIR/data/2950.000" "$GAME/"
cp "$GAME/Map.Dat" "$GAME/1650.000" "$GAME/2950.000" "$WORK/"

WID=""
SCALE=1
SHOWN_W=640
SHOWN_H=480
OFFX=0
OFFY=0

# Starts vh_map in the game directory and waits for its window.
start_app() {
    (cd "$GAME" && exec timeout 180 "$VH_MAP") >"$WORK/app.out" 2>&1 &
    APP_PID=$!
    WID=""
    for _ in $(seq 200); do
        WID=$(xdotool search --onlyvisible --name "$TITLE" 2>/dev/null | head -n1)
        [ -n "$WID" ] && break
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$WID" ]; then
        kill -0 "$APP_PID" 2>/dev/null && fatal "no window titled \"$TITLE\" after 20 s"
        wait "$APP_PID"
        fatal "vh_map ended with status $? before its window showed"
    fi
    measure_window
    timeout 5 xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID" 2>/dev/null
    sleep 0.5
}

# The screen is scaled by the largest integer that fits and centred; in a
# window smaller than it, shrunk to fit with its shape kept. SHOWN_W x
# SHOWN_H is its size in the window.
measure_window() {
    local geometry w h
    geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
    w=${geometry%x*}
    h=${geometry#*x}
    SCALE=$((w / 640 < h / 480 ? w / 640 : h / 480))
    [ "$SCALE" -ge 1 ] || SCALE=1
    SHOWN_W=$((640 * SCALE))
    SHOWN_H=$((480 * SCALE))
    if [ "$w" -lt 640 ] || [ "$h" -lt 480 ]; then
        if [ $((w * 480)) -le $((h * 640)) ]; then
            SHOWN_W=$w
            SHOWN_H=$((w * 480 / 640))
        else
            SHOWN_H=$h
            SHOWN_W=$((h * 640 / 480))
        fi
    fi
    OFFX=$(((w - SHOWN_W) / 2))
    OFFY=$(((h - SHOWN_H) / 2))
}

# Waits (at most 10 s) for vh_map to end; its exit status in APP_STATUS.
APP_STATUS=""
wait_exit() {
    APP_STATUS=""
    for _ in $(seq 100); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
        APP_PID=""
        return 1
    fi
    wait "$APP_PID"
    APP_STATUS=$?
    APP_PID=""
    [ "$APP_STATUS" -eq 0 ]
}

# Screen pixel (x, y) of the 640 x 480 screen to window coordinates: the
# window pixel under the screen pixel's centre.
win_xy() { echo $((OFFX + (2 * $1 + 1) * SHOWN_W / 1280)) $((OFFY + (2 * $2 + 1) * SHOWN_H / 960)); }
# A click as a hand makes it: the button is held for a moment.
click_at() {  # x y [button]
    xdotool mousemove --window "$WID" $(win_xy "$1" "$2")
    sleep 0.1
    xdotool mousedown "${3:-1}"
    sleep 0.12
    xdotool mouseup "${3:-1}"
    sleep 0.35
}
# The middle of text cell (row, column).
click_cell() { click_at $((8 * ($2 - 1) + 4)) $((16 * ($1 - 1) + 8)) "${3:-1}"; }
press() {
    xdotool key --delay 150 "$@"
    sleep 0.35
}
typed() {
    xdotool type --delay 150 "$1"
    sleep 0.3
}

# Print Screen: the snapshot lands in the game directory as the first free
# snapNNNN.png; it is moved to $SHOTS/NAME.png.
# xdotool has been seen to end on an X error (BadWindow, from its
# X_GetWindowAttributes) before it sent the key; then the key is sent again.
snap() {  # name [key, Print by default]
    local name=$1 key=${2:-Print} file="" attempt
    sleep 0.3
    for attempt in 1 2 3; do
        xdotool key "$key" || { sleep 0.2; continue; }
        for _ in $(seq 50); do
            file=$(ls "$GAME"/snap*.png 2>/dev/null | head -n1)
            [ -n "$file" ] && "$PIXELS" size "$file" >/dev/null 2>&1 && break 2
            file=""
            sleep 0.1
        done
        break
    done
    if [ -z "$file" ]; then
        fail "no snapshot for $name"
        return 1
    fi
    mv "$file" "$SHOTS/$name.png"
}
px() { "$PIXELS" "$@"; }
# A snapshot that cannot be read makes both of these fail.
same() { local d; d=$(px diff "$SHOTS/$1.png" "$SHOTS/$2.png") && [ "$d" == "none" ]; }
differ() { local d; d=$(px diff "$SHOTS/$1.png" "$SHOTS/$2.png") && [ "$d" != "none" ]; }
# The pixels that differ between two snapshots all lie in the box.
differs_within() {  # a b x1 y1 x2 y2
    local d
    d=$(px diff "$SHOTS/$1.png" "$SHOTS/$2.png")
    [ "$d" != "none" ] || return 1
    set -- $d "$3" "$4" "$5" "$6"
    [ "$2" -ge "$6" ] && [ "$3" -ge "$7" ] && [ "$4" -le "$8" ] && [ "$5" -le "$9" ]
}
words() { od -An -v -td2 --endian=little "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
params_are() { [ -f "$GAME/MParams.Dat" ] && [ "$(words "$GAME/MParams.Dat")" == "$1" ]; }
unchanged() { cmp -s "$WORK/$1" "$GAME/$1"; }
files_are() { [ "$(cd "$GAME" && ls | tr '\n' ' ')" == "$1" ]; }

# The window's size and place on the screen: WxH+X+Y.
placed() {
    xwininfo -id "$WID" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }'
}
# The window's title as the window manager reads it, in UTF-8.
window_title() { xprop -id "$WID" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'; }

# The 16 x 16 pixels of text cell (row, column) all in one colour.
cell_is() { [ "$(px count "$SHOTS/$1.png" $((8 * ($3 - 1))) $((16 * ($2 - 1))) $((8 * $3 - 1)) $((16 * $2 - 1)) "$4")" -eq 128 ]; }

# ---------------------------------------------------------------- run 1
echo "== run 1: the first run"
start_app
geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
check "the window opens at 2x on a 1280x1024 display ($geometry)" [ "$SCALE" -eq 2 ]

snap title1
check "the snapshot is the 640 x 480 screen" [ "$(px size "$SHOTS/title1.png")" == "640x480" ]
# The menu bar: black on light cyan over all 80 columns; a blank cell of it
# is light cyan, a blank cell of the map's edge is not.
check "the menu bar's blank cells are light cyan" cell_is title1 1 50 11
check "the menu bar reaches column 80 with the left arrow" \
    [ "$(px count "$SHOTS/title1.png" 632 0 639 15 0)" -gt 0 ] 
# The title box: a light cyan panel in the middle of the map.
check "the title box is shown at start" [ "$(px count "$SHOTS/title1.png" 230 210 410 280 11)" -gt 8000 ]

press space
snap map1
check "a key removes the title box" [ "$(px count "$SHOTS/map1.png" 230 210 410 280 11)" -lt 4000 ]
check "the title box puts back only the pixels under it" differs_within title1 map1 160 160 480 320
check "the README's picture of the map window is this screen" \
    [ "$(px diff "$SHOTS/map1.png" "$SOURCE_DIR/docs/map-window.png")" == "none" ]
check "no parameters file is written before the exit" [ ! -s "$GAME/MParams.Dat" ]
title=$(xprop -id "$WID" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
check "the first run's title says that F12 lists the added keys ($title)" \
    [ "${title%F12 lists the added keys}" != "$title" ]

press F10
check "F10 ends the program normally" wait_exit
check "F10 writes MParams.Dat as 2000, 1, 1, 1, 0" params_are "2000 1 1 1 0"
check "MParams.Dat is one record of 10 bytes" [ "$(stat -c %s "$GAME/MParams.Dat")" -eq 10 ]
for f in Map.Dat 1650.000 2950.000; do check "$f is unchanged" unchanged "$f"; done
check "nothing else is left in the game directory" files_are "1650.000 2950.000 MParams.Dat Map.Dat "

# ---------------------------------------------------------------- run 2
echo "== run 2: a new game, scrolling, the movement model, closing the window"
start_app
snap title2
check "the second run starts with the same picture" same title1 title2
click_at 600 440
snap map2
check "a click removes the title box" same map1 map2

# Game menu, "Load Game", "Third Age, circa 1650", number 7: there is none.
click_cell 1 2
snap gamemenu
check "the Game menu opens under its title" differs_within map2 gamemenu 0 0 120 100
click_cell 3 4
click_cell 15 35
typed 7
press Return
snap nogame
check "Load Game of a missing game shows a message panel" \
    [ "$(px count "$SHOTS/nogame.png" 210 226 420 252 11)" -gt 3000 ]
press Return
snap map2b
check "the message panel puts back what it covered" same map2 map2b

# Game menu, "New Game", "Third Age, circa 1650", number 7, Y.
click_cell 1 2
click_cell 2 4
click_cell 15 35
typed 7
press Return
snap newgame
check "New Game asks before it creates the file" [ ! -e "$GAME/1650.007" ]
press y
snap title7
check "New Game creates 1650.007" [ -f "$GAME/1650.007" ]
check "the new game is a copy of 1650.000" cmp -s "$GAME/1650.007" "$WORK/1650.000"
check "the new game's title box differs from the set-up data's" differ title1 title7
check "the title box is shown for the new game" [ "$(px count "$SHOTS/title7.png" 230 210 410 280 11)" -gt 8000 ]
press Return

# Down once (rows 11..21), right once (columns 14..27): one click on each
# arrow of the menu bar.
click_cell 1 70
click_cell 1 75
snap scrolled
check "scrolling redraws the window" differ map2 scrolled

# The movement model from hex 2016: Movement, "Army/Navy Model", the hex
# number, infantry, Continue, then Continue in the stop rules.
click_cell 1 25
click_cell 2 27
typed 2016
press Return
press Down Return
click_at 250 327
click_at 220 311
snap model
# The map window is y 32..479, x 0..608; "Movement" is highlighted in the
# bar (row 1, columns 24-31) while the model runs.
MOVEMENT_TITLE="184 0 247 15"
check "the movement model marks the reached hexes by inverting them" \
    [ "$(px inverted "$SHOTS/scrolled.png" "$SHOTS/model.png" 0 32 608 479)" == yes ]
check "nothing but the marks and the menu title changes" \
    [ "$(px outside "$SHOTS/scrolled.png" "$SHOTS/model.png" 0 32 608 479 $MOVEMENT_TITLE)" -eq 0 ]
check "the menu title is highlighted while the result is shown" \
    [ "$(px count "$SHOTS/model.png" 184 0 247 15 0)" -gt 400 ]
press space
snap unmarked
check "a key removes the marks and leaves the window as it was" same scrolled unmarked
press F5
snap f5
check "F5 shows the last movement result again, without a menu title" \
    [ "$(px outside "$SHOTS/model.png" "$SHOTS/f5.png" $MOVEMENT_TITLE)" -eq 0 ]
check "F5 leaves the menu bar as it is" [ "$(px count "$SHOTS/f5.png" 184 0 247 15 0)" -lt 400 ]
click_at 300 300
snap unmarked2
check "a click removes it again" same scrolled unmarked2

# F7, the route of several turns, picked by clicks: the start hex 2016
# (window column 7, row 6) and the target 2218 (column 9, row 8), then the
# movement dialogs as the model asks them (infantry, Continue, Continue).
press F7
click_at 294 247
click_at 378 325
press Down Return
click_at 250 327
click_at 220 311
snap route
check "F7 marks the route on the map" differ scrolled route
check "the route changes nothing outside the map window" \
    [ "$(px outside "$SHOTS/scrolled.png" "$SHOTS/route.png" 0 32 608 479)" -eq 0 ]
press Right
snap routeright
check "the cursor keys scroll along the route" differ route routeright
press Left
snap routeback
check "scrolled back, the route is as it was" same route routeback
press space
snap routegone
check "another key clears the route and leaves the window as it was" same scrolled routegone

# The window manager's close button.
"$PROBE" close "$WID"
check "closing the window ends the program normally" wait_exit
check "closing saves the parameters as F10 does: game 1007 at column 14, row 11" params_are "1007 14 11 1 0"
check "1650.000 is unchanged" unchanged 1650.000

# ---------------------------------------------------------------- run 3
echo "== run 3: the new game comes back; a hex edited"
start_app
snap title3
press Return
snap map3
check "the next run shows the new game at the remembered position" same scrolled map3

# F6 takes an edit back: hex 1913 (window column 6, row 3) gets a Free
# People army through the Hex menu, then F6 puts its record back, redraws
# it and shows it inverted until a key, and the screen is then the one
# before the edit.
click_cell 1 9
click_cell 4 11
typed 1913
press Return
press Return
press Return
click_cell 17 34
snap edited1913
check "the edit of hex 1913 shows" differ map3 edited1913
check "the edit of hex 1913 is written" sh -c '! cmp -s "$1" "$2"' _ "$WORK/1650.000" "$GAME/1650.007"
press F6
snap marked1913
check "F6 shows the undone hex inverted" differs_within map3 marked1913 168 80 320 200
press Return
snap undone1913
check "F6 puts the screen back as it was before the edit" same map3 undone1913
check "F6 puts the game file back byte for byte" cmp -s "$WORK/1650.000" "$GAME/1650.007"
check "the game was kept in varnholt.db before its first change" "$BUILD_DIR/bin/vh-compare" "$GAME/1650.007@1" "$WORK/1650.000"

# Hex 1712 (window column 4, row 2) gets a Free People army: Hex menu,
# "Edit Hex...", the number, "Army/Navy", toggle the first line, Save & Exit.
before_record=$(od -An -v -tx1 -j $(((11 * 44 + 17 - 1) * 42)) -N 42 "$GAME/1650.007")
click_cell 1 9
click_cell 4 11
typed 1712
press Return
snap editor
press Return
press Return
snap armymenu
click_cell 17 34
snap edited
record=$(od -An -v -tx1 -j $(((11 * 44 + 17 - 1) * 42)) -N 42 "$GAME/1650.007")
army=$(od -An -td2 --endian=little -j $(((11 * 44 + 17 - 1) * 42 + 34)) -N 2 "$GAME/1650.007" | tr -d ' ')
check "the edit gives hex 1712 a Free People army in 1650.007" [ "$army" == 1 ]
check "the edit changes only that field of that record" sh -c '
    [ -f "$2" ] && cmp -l "$1" "$2" | awk -v at=$(((11 * 44 + 17 - 1) * 42 + 34 + 1)) "\$1 != at { bad = 1 } END { exit bad }"' \
    _ "$WORK/1650.000" "$GAME/1650.007"
# Window column 4 of row 12 (an even row): top corner at x 42*3 + 42, y 71.
check "the army icon is drawn inside its hex" differs_within map3 edited 147 71 210 125
check "1650.000 is unchanged by the edit" unchanged 1650.000

# Game menu, "Set-up Data", "Third Age, circa 2950": the base data, then
# "Load Game" of game 7 brings the edited game back at the same window.
click_cell 1 2
click_cell 5 4
click_cell 16 35
press Return
snap setup
check "Set-up Data shows the other scenario's base data" differ edited setup
click_cell 1 2
click_cell 3 4
click_cell 15 35
typed 7
press Return
snap title_loaded
title=$(window_title)
check "while the title box of game 7 shows, the title names it ($title)" \
    [ "$title" == "Varnholt Map Utility — Game 7, circa 1650" ]
press Return
snap loaded
# The whole redraw and the one-hex redraw of the edit differ only where the
# edited hex's outline crosses its neighbours' roads; "Game" stays
# highlighted while the title box is shown.
EDITED_HEX="147 71 210 125"
GAME_TITLE="0 0 31 15"
check "Load Game shows the title box of game 7 over the edited game" \
    [ "$(px outside "$SHOTS/title3.png" "$SHOTS/title_loaded.png" $EDITED_HEX $GAME_TITLE)" -eq 0 ]
check "Load Game brings back the edited game at the same window" \
    [ "$(px outside "$SHOTS/edited.png" "$SHOTS/loaded.png" $EDITED_HEX)" -eq 0 ]
check "the whole redraw shows the new army icon in that hex and changes nothing else" \
    differs_within map3 loaded $EDITED_HEX

# The keyboard alone: Alt, four times Right to "Help", Enter opens the Help
# menu under its title; Escape closes it and leaves the screen as it was.
press alt
press Right Right Right Right
press Return
snap helpmenu
check "Alt, Right and Enter open the Help menu under its title" differs_within loaded helpmenu 264 0 400 130
check "the Help title is highlighted" [ "$(px count "$SHOTS/helpmenu.png" 272 0 303 15 0)" -gt 300 ]
press Escape
snap helpclosed
check "Escape closes it and the screen is as it was" same loaded helpclosed

# An Alt pressed while the Game menu waits is forgotten when Escape closes
# it: the main loop does not go into keyboard menu mode by itself.
click_cell 1 2
press alt
press Escape
snap altforgotten
check "an Alt pressed in the Game menu is forgotten when it closes" same helpclosed altforgotten

# With no window manager to ask, F11 lays the window over the screen itself.
press F11
sleep 0.5
check "F11 with no window manager covers the screen ($(placed))" [ "$(placed)" == "1280x1024+0+0" ]
measure_window
snap fullnowm
check "the full screen shows the same screen" same altforgotten fullnowm

press F10
check "F10 ends the third run" wait_exit
check "F10 keeps game 1007 at column 14, row 11" params_are "1007 14 11 1 0"
for f in Map.Dat 1650.000 2950.000; do check "$f is unchanged after three runs" unchanged "$f"; done
check "the game directory holds the data files, the new game, its history and the parameters" \
    files_are "1650.000 1650.007 2950.000 MParams.Dat Map.Dat varnholt.db "
check "the history holds one version of game 7, kept before the run's first change" \
    [ "$("$BUILD_DIR/bin/vh-history" "$GAME/1650.007" 2>/dev/null | cut -c1-4 | tr '\n' ' ')" == "   1  now " ]

echo "== run 3b: the full screen again at start, with no window manager"
start_app
check "the next start covers the screen ($(placed))" [ "$(placed)" == "1280x1024+0+0" ]
press Return
press F11
sleep 0.5
check "F11 gives the window where it opens ($(placed))" [ "$(placed)" == "1280x960+0+32" ]
check "the window is remembered" grep -qx 'full-screen=no' "$XDG_CONFIG_HOME/varnholt/vh_map.conf"
press F10
check "F10 ends run 3b" wait_exit

# ---------------------------------------------------------------- run 4
echo "== run 4: the wheel, the title, picking a hex, full screen"
if command -v openbox >/dev/null 2>&1; then
    # No key bindings of its own: Print Screen and F11 go to the window.
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
        '<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard/><mouse/></openbox_config>' >"$WORK/rc.xml"
    openbox --config-file "$WORK/rc.xml" >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    sleep 1
fi
start_app
press Return
snap start4
# The wheel over the map: a notch moves the window two rows or columns (to
# where Go To of a hex seven columns right and five rows down of its corner
# puts it), five notches down go as far as the Down key; at the map's edge
# the window stops.
wheel() {  # button [notches]
    xdotool mousemove --window "$WID" $(win_xy 300 300)
    sleep 0.1
    for _ in $(seq "${2:-1}"); do
        xdotool click "$1"
        sleep 0.4
    done
}
goto_hex() {  # NNNN, through the Hex menu's Go To
    click_cell 1 9
    click_cell 2 11
    typed "$1"
    press Return
}
press Down
snap keydown
press Up
wheel 5
snap wheeldown
goto_hex 2118
snap goto2118
check "a notch of the wheel down moves the window two rows" same wheeldown goto2118
wheel 5 4
snap wheeldown5
check "five notches down go as far as the Down key" same keydown wheeldown5
wheel 4 5
snap wheelup
check "five notches up scroll back" same start4 wheelup
press Left
snap keyleft
press Right
wheel 6 7
snap wheelleft
check "the horizontal wheel (buttons 6 and 7) stops at the map's edge" same keyleft wheelleft
press Right
wheel 7
snap wheelright
goto_hex 2316
snap goto2316
check "a notch of the horizontal wheel moves the window two columns" same wheelright goto2316
wheel 6
snap wheelback
check "and back" same start4 wheelback
press F2
wheel 5
press Escape
snap afterkey
check "the wheel does nothing while a key screen waits" same start4 afterkey

# Hex 1712 is window column 4 of row 2 (its box 147..210, 71..125). The
# title is read as the window manager reads it, in UTF-8.
xdotool mousemove --window "$WID" $(win_xy 178 98)
sleep 0.4
title=$(window_title)
check "the title names the game and the hex under the pointer, with the age of its edit in run 3 ($title)" \
    [ "$title" == "Varnholt Map Utility — Game 7, circa 1650 — 1712, as of turn 0" ]
# Shift held over a click marks hex 1812, next to it and never edited, as
# seen: it shows inverted until a key, nothing else changes, and the title
# then gives its age too.
xdotool mousemove --window "$WID" $(win_xy 220 98)
sleep 0.4
title=$(window_title)
check "a hex never stamped adds no age to the title ($title)" \
    [ "$title" == "Varnholt Map Utility — Game 7, circa 1650 — 1812" ]
xdotool keydown shift
click_at 220 98
xdotool keyup shift
snap marked
check "a Shift+click shows its hex inverted and changes nothing else" differs_within start4 marked 189 71 252 125
press Return
snap unmarked
check "a key takes the marking away" same start4 unmarked
title=$(window_title)
check "the title gives the marked hex's age ($title)" \
    [ "$title" == "Varnholt Map Utility — Game 7, circa 1650 — 1812, as of turn 0" ]

# Go To by a click on hex 1712, then by typing its number: Go To is
# absolute, so both show the same window.
click_cell 1 9
click_cell 2 11
click_at 178 98
snap gotoclicked
check "a click on a hex in the Go To box goes somewhere" differ start4 gotoclicked
click_cell 1 9
click_cell 2 11
typed 1712
press Return
snap gototyped
check "a click on hex 1712 in the Go To box goes there as typing 1712 does" same gototyped gotoclicked
press F12
snap addedkeys ctrl+p
check "F12 lists the added keys on a panel, and Ctrl+P takes a snapshot" \
    [ "$(px count "$SHOTS/addedkeys.png" 176 140 464 280 11)" -gt 20000 ]
press Return
snap afterkeys
check "the added keys' panel puts back what it covered" same gototyped afterkeys
if [ -n "$WM_PID" ]; then
    # A left click on a hex brings it to the middle: the same in the
    # window and on the full screen, from the same window.
    snap beforefull
    click_at 300 300
    snap centred
    check "a click on a hex away from the middle brings it there" differ beforefull centred
    click_cell 1 9
    click_cell 2 11
    typed 1712
    press Return
    snap again
    check "Go To gives the window before the click back" same beforefull again
    press F11
    sleep 0.5
    measure_window
    geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
    check "after F11 the window covers the 1280x1024 screen ($geometry)" [ "$geometry" == "1280x1024" ]
    snap full
    check "F11 reaches no program: the screen is as it was" same beforefull full
    click_at 300 300
    snap centredfull
    check "on the full screen a click hits the same hex" same centred centredfull
    check "full screen is remembered" grep -qx 'full-screen=yes' "$XDG_CONFIG_HOME/varnholt/vh_map.conf"
    press F10
    check "F10 ends the fourth run" wait_exit
    start_app
    geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
    check "the next start is full screen again ($geometry)" [ "$geometry" == "1280x1024" ]
    press Return
    press F11
    sleep 0.5
    measure_window
    geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
    check "F11 again gives a window ($geometry)" [ "$geometry" != "1280x1024" ]
    check "the window is remembered" grep -qx 'full-screen=no' "$XDG_CONFIG_HOME/varnholt/vh_map.conf"
else
    echo "SKIP: full screen needs a window manager (openbox is not installed)"
fi
press F10
check "F10 ends the last run" wait_exit

# ---------------------------------------------------------------- run 5
echo "== run 5: a display smaller than the screen"
[ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
WM_PID=""
Xvfb -displayfd 3 -screen 0 600x400x24 -nolisten tcp 3>"$WORK/small-display" >"$WORK/small-xvfb.log" 2>&1 &
SMALL_XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/small-display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$WORK/small-display")"
export XDG_CONFIG_HOME="$WORK/small-config"
GAME="$WORK/small-game"
mkdir -p "$GAME"
cp "$WORK/Map.Dat" "$WORK/1650.000" "$WORK/2950.000" "$GAME/"
start_app
check "on a 600x400 display the window opens on the screen, menu bar and all ($(placed))" \
    awk -v p="$(placed)" 'BEGIN { split(p, a, /[x+]/); exit !(a[3] >= 0 && a[4] >= 0 && a[1] + a[3] <= 600 && a[2] + a[4] <= 400) }'
press Return
snap smallmap
check "the screen itself is the same, pixel for pixel" \
    [ "$(px diff "$SHOTS/smallmap.png" "$SOURCE_DIR/docs/map-window.png")" == "none" ]
click_cell 1 2
snap smallmenu
check "a click on the shrunk Game title opens the Game menu" differs_within smallmap smallmenu 0 0 120 100
press Escape
press F11
sleep 0.5
measure_window
check "F11 covers the small display ($(placed))" [ "$(placed)" == "600x400+0+0" ]
click_cell 1 2
snap smallfullmenu
check "on the shrunk full screen too" same smallmenu smallfullmenu
press Escape
press F10
check "F10 ends the run on the small display" wait_exit

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; vh_map said:"
    cat "$WORK/app.out"
    exit 1
fi
echo "all checks of vh_map in a window passed"
