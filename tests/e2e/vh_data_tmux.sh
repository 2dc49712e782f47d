#!/usr/bin/env bash
# Drives the real vh-data in an 80 x 25 tmux pane: one conversion (keypad
# Enter included), one run without input files, one Escape in the list, the
# list in a terminal that is not UTF-8, and the refusals without a usable
# terminal.
set -u

BUILD_DIR=${1:?build directory}
SOURCE_DIR=${2:?source directory}
BIN="$BUILD_DIR/bin/vh-data"

if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 0
fi
if [[ ! -x "$BIN" ]]; then
    echo "FAIL: $BIN was not built"
    exit 1
fi

export LANG=C.UTF-8 LC_ALL=C.UTF-8
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vh-data-e2e.XXXXXX")
# Each run gets its own private server, so that a server still shutting
# down never meets the next run.
RUN=0
SOCKETS=()
tmx() { tmux -L "vh-data-e2e-$$-$RUN" -f /dev/null -u "$@"; }
cleanup() {
    for socket in "${SOCKETS[@]}"; do
        tmux -L "$socket" kill-server >/dev/null 2>&1
        rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# hex.dat and map.dat for a conversion: the bundled world when it was built,
# else small made-up files of the right lengths with a name in record 1.
make_inputs() {
    local dir=$1
    if [[ -f "$BUILD_DIR/data/hex.dat" && -f "$BUILD_DIR/data/Map.Dat" ]]; then
        cp "$BUILD_DIR/data/hex.dat" "$dir/hex.dat"
        cp "$BUILD_DIR/data/Map.Dat" "$dir/map.dat"
    else
        head -c 65208 /dev/zero >"$dir/hex.dat"
        printf 'Holmgard' | dd of="$dir/hex.dat" conv=notrunc status=none
        head -c 24024 /dev/zero >"$dir/map.dat"
    fi
}

# Starts vh-data in a fresh pane of the given size, in directory $1, with
# the environment's changes in $4 (NAME=VALUE words).
start() {
    local dir=$1 width=${2:-80} height=${3:-25} environment=${4:-}
    tmx kill-server >/dev/null 2>&1
    RUN=$((RUN + 1))
    SOCKETS+=("vh-data-e2e-$$-$RUN")
    tmx new-session -d -x "$width" -y "$height" -c "$dir" \
        "env $environment '$BIN'; echo \"[vh-data exited \$?]\"; sleep 600"
}

screen_text() { tmx capture-pane -p; }

# Waits up to 10 s for a text to appear in the pane.
wait_for() {
    local text=$1
    for _ in $(seq 1 100); do
        if screen_text | grep -qF -- "$text"; then return 0; fi
        if ! tmx has-session 2>/dev/null; then break; fi
        sleep 0.1
    done
    fail "\"$text\" did not appear; the pane shows:"
    screen_text
    return 1
}

# 1. A conversion: second scenario, game 12, confirmed with the keypad's Enter.
CONVERT="$WORK/convert"
mkdir -p "$CONVERT"
make_inputs "$CONVERT"
start "$CONVERT"
if wait_for "Select Game"; then
    screen_text | grep -qF "Varnholt Map Utility Data Conversion" || fail "no title bar"
    screen_text | grep -qF "┌" || fail "the list frame is not drawn with box-drawing characters"
    screen_text | grep -qF "Varnholt, circa 2950" || fail "no second scenario"
    tmx capture-pane -p -e | grep -q $'\e\\[[0-9;]*46m' || fail "no cyan background"
    tmx send-keys Down Enter
    if wait_for "Game Number:"; then
        tmx send-keys 1 2 KPEnter
        if wait_for "[vh-data exited 0]"; then
            screen_text | grep -qx "Conversion finished." || fail "\"Conversion finished.\" is not left on the screen"
        fi
    fi
fi
if [[ -f "$CONVERT/2950.012" ]]; then
    size=$(stat -c %s "$CONVERT/2950.012")
    [[ "$size" == 72072 ]] || fail "2950.012 has $size bytes, not 72072"
    cmp -s -n 20 "$CONVERT/hex.dat" "$CONVERT/2950.012" || fail "the first name was not copied"
else
    fail "2950.012 was not written"
fi
count=$(ls -A "$CONVERT" | wc -l)
[[ "$count" == 3 ]] || fail "the conversion left $count entries: $(ls -A "$CONVERT" | tr '\n' ' ')"

# 2. No input files: both messages on one line, nothing created.
EMPTY="$WORK/empty"
mkdir -p "$EMPTY"
start "$EMPTY"
if wait_for "[vh-data exited"; then
    screen_text | grep -qx "Data file HEX.DAT not found...Data file MAP.DAT not found..." ||
        fail "the two messages are not shown on one line"
    screen_text | grep -qF "[vh-data exited 1]" || fail "a failed check does not end with status 1"
fi
[[ -z "$(ls -A "$EMPTY")" ]] || fail "files were created: $(ls -A "$EMPTY" | tr '\n' ' ')"

# 3. Escape in the list ends without writing.
CANCEL="$WORK/cancel"
mkdir -p "$CANCEL"
make_inputs "$CANCEL"
start "$CANCEL"
if wait_for "Select Game"; then
    tmx send-keys Escape
    wait_for "[vh-data exited 0]"
fi
count=$(ls -A "$CANCEL" | wc -l)
[[ "$count" == 2 ]] || fail "Escape left $count entries: $(ls -A "$CANCEL" | tr '\n' ' ')"

# 4. A terminal that is not UTF-8: the frame is drawn in the terminal's
# line-drawing set (tmux marks those cells with SO and SI), and nothing
# outside ASCII reaches the pane.
ASCII="$WORK/ascii"
mkdir -p "$ASCII"
make_inputs "$ASCII"
start "$ASCII" 80 25 "LANG=C LC_ALL=C TERM=vt100"
if wait_for "Select Game"; then
    tmx capture-pane -p -e | grep -q $'\x0elqqqq*k\x0f' ||
        fail "LANG=C, TERM=vt100: the list's top is not drawn with the terminal's line characters"
    tmx capture-pane -p -e | grep -q $'\x0ex\x0f.*Select Game' ||
        fail "LANG=C, TERM=vt100: the list's side is not drawn with the terminal's line characters"
    if LC_ALL=C grep -q $'[\x80-\xff]' <(screen_text); then
        fail "LANG=C, TERM=vt100: characters outside ASCII reached the pane:"
        screen_text
    fi
    tmx send-keys Escape
    wait_for "[vh-data exited 0]"
fi

# 5. A terminal that is too small is refused before anything happens.
SMALL="$WORK/small"
mkdir -p "$SMALL"
make_inputs "$SMALL"
start "$SMALL" 70 20
if wait_for "[vh-data exited"; then
    screen_text | grep -qF "at least 80 columns and 25 rows" || fail "no message for a small terminal"
fi
count=$(ls -A "$SMALL" | wc -l)
[[ "$count" == 2 ]] || fail "a small terminal left $count entries"

# 6. No terminal at all.
(cd "$SMALL" && "$BIN" </dev/null >"$WORK/out" 2>"$WORK/err")
status=$?
[[ "$status" == 2 ]] || fail "without a terminal the status is $status, not 2"
grep -qF "must be run in a terminal" "$WORK/err" || fail "no message without a terminal: $(cat "$WORK/err")"
[[ ! -s "$WORK/out" ]] || fail "something was printed without a terminal"
count=$(ls -A "$SMALL" | wc -l)
[[ "$count" == 2 ]] || fail "running without a terminal left $count entries"

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS: vh-data in tmux"
