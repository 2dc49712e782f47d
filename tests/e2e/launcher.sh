#!/usr/bin/env bash
# The launcher of the build tree in the environments a player may have: each
# row sets up a home, runs the launcher with a display named (the map utility
# beside it is a stand-in that says where it was started) and checks the
# status, the one line it says, where the bundled world went, and that
# nothing appeared in the folder it was started from. Run as root, the rows
# run as an ordinary user, so that permissions bind.
#
#   launcher.sh BUILD_DIR SOURCE_DIR
set -u

BUILD_DIR=$(cd "${1:?build dir}" && pwd)
LAUNCHER="$BUILD_DIR/bin/varnholt-map"
[ -x "$LAUNCHER" ] || { echo "FAIL: $LAUNCHER was not built"; exit 1; }
exec </dev/null

WORK=$(mktemp -d)
trap 'chmod -R u+rwx "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
chmod 755 "$WORK"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null 2>&1 || { echo "FAIL: setpriv is needed to run the rows as an ordinary user"; exit 1; }
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# The launcher, the stand-in and the bundled world laid out as in the build
# tree (bin/ and data/), readable by the user of the rows.
mkdir -p "$WORK/bin" "$WORK/data"
cp "$LAUNCHER" "$WORK/bin/varnholt-map"
printf '#!/bin/sh\necho "vh_map in $PWD"\n' >"$WORK/bin/vh_map"
chmod 755 "$WORK/bin/varnholt-map" "$WORK/bin/vh_map"
for f in Map.Dat 1650.000 2950.000; do
    if [ -f "$BUILD_DIR/data/$f" ]; then cp "$BUILD_DIR/data/$f" "$WORK/data/$f"; else printf '%s' "$f" >"$WORK/data/$f"; fi
done
chmod -R a+rX "$WORK/bin" "$WORK/data"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

long=$(printf 'n%.0s' $(seq 1 300))
deep=$(printf '/deep-folder-of-forty-characters-length%.0s' $(seq 1 110))

# what | set-up in the row's folder ($R, home $R/home) | environment | status |
# what the launcher says (grep -E; for status 0 the stand-in's line) | where
# the bundled world is then (below $R; - for nowhere)
rows=(
    'a plain start||HOME=$R/home|0|^vh_map in $R/home/.local/share/varnholt$|home/.local/share/varnholt'
    'XDG_DATA_HOME|mkdir $R/data|HOME=$R/home XDG_DATA_HOME=$R/data|0|^vh_map in $R/data/varnholt$|data/varnholt'
    'the files are there in another case|mkdir -p $R/home/.local/share/varnholt; for f in map.dat 1650.000 2950.000; do echo own >$R/home/.local/share/varnholt/$f; done|HOME=$R/home|0|^vh_map in |-'
    'HOME unset||-u HOME|1|^varnholt-map: HOME is not set, .*set HOME, or XDG_DATA_HOME|-'
    'HOME relative||HOME=home|1|^varnholt-map: HOME \(home\) is not an absolute path|-'
    'a relative XDG_DATA_HOME is ignored||HOME=$R/home XDG_DATA_HOME=data|0|^vh_map in $R/home/.local/share/varnholt$|home/.local/share/varnholt'
    'XDG_DATA_HOME like an option is relative, so ignored||HOME=$R/home XDG_DATA_HOME=-games|0|^vh_map in $R/home/.local/share/varnholt$|home/.local/share/varnholt'
    'a read-only home|chmod 555 $R/home|HOME=$R/home|1|^varnholt-map: cannot make the game directory $R/home/.local/share/varnholt: $R/home is not writable; make it writable or set XDG_DATA_HOME|-'
    'a read-only game directory|mkdir -p $R/home/.local/share/varnholt; chmod 555 $R/home/.local/share/varnholt|HOME=$R/home|1|^varnholt-map: cannot copy the bundled world file Map.Dat into the game directory $R/home/.local/share/varnholt: it is not writable|-'
    'a game directory that cannot be read|mkdir -p $R/home/.local/share/varnholt; chmod 300 $R/home/.local/share/varnholt|HOME=$R/home|1|^varnholt-map: cannot read the game directory $R/home/.local/share/varnholt; give yourself read|-'
    'a file as XDG_DATA_HOME|echo x >$R/file|HOME=$R/home XDG_DATA_HOME=$R/file|1|^varnholt-map: $R/file is not a folder, so the game directory $R/file/varnholt cannot be made|-'
    'a name too long||HOME=$R/home XDG_DATA_HOME=$R/$long|1|^varnholt-map: the game directory.s path is too long \(.*\); set XDG_DATA_HOME to a shorter path$|-'
    'a path too long||HOME=$R/home XDG_DATA_HOME=$R$deep|1|^varnholt-map: the game directory.s path is too long|-'
)

n=0
for row in "${rows[@]}"; do
    IFS='|' read -r what setup environment want_status want_said where <<<"$row"
    n=$((n + 1))
    R="$WORK/row$n"
    mkdir -p "$R/home" "$R/here"
    [ -n "${as_user[*]}" ] && chown -R 65534:65534 "$R"
    # The set-up runs as the user of the rows, so that what it makes is theirs.
    "${as_user[@]}" bash -c "R='$R'; $setup" || { fail "$what: the set-up failed"; continue; }
    eval "env_args=($environment)"
    out=$(cd "$R/here" && "${as_user[@]}" env -u XDG_DATA_HOME "${env_args[@]}" DISPLAY=:99 \
        "$WORK/bin/varnholt-map" 2>&1)
    status=$?
    eval "want_said=\"$want_said\""
    lines=$(printf '%s\n' "$out" | wc -l)
    problems=()
    [ "$status" -eq "$want_status" ] || problems+=("status $status, not $want_status")
    [ "$lines" -eq 1 ] || problems+=("$lines lines")
    printf '%s\n' "$out" | grep -Eq -- "$want_said" || problems+=("the line does not match $want_said")
    [ -z "$(ls -A "$R/here")" ] || problems+=("it made $(ls -A "$R/here") in the folder it was started from")
    if [ "$where" != - ]; then
        for f in Map.Dat 1650.000 2950.000; do
            cmp -s "$WORK/data/$f" "$R/$where/$f" || problems+=("$f is not in $where")
        done
    fi
    if [ "$what" = "the files are there in another case" ]; then
        games="$R/home/.local/share/varnholt"
        [ "$(ls "$games" | tr '\n' ' ')" = "1650.000 2950.000 map.dat " ] && [ "$(cat "$games/map.dat")" = own ] ||
            problems+=("the player's own files were not left alone: $(ls "$games" | tr '\n' ' ')")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        pass "$what: $out"
    else
        fail "$what: $(IFS=';'; echo "${problems[*]}"); it said: $out"
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures row(s) failed"
    exit 1
fi
echo "all launcher rows passed"
