# Sourced by the scripts that measure vh_map in a window: checks for Xvfb,
# xdotool, the built program and the bundled world; then a scratch folder
# $WORK with a fresh game directory $WORK/game, and a 1280 x 1024 virtual
# display as DISPLAY. At exit the program ($MAP_PID, once the script sets it)
# and the display are ended and $WORK is removed. Needs BUILD_DIR and VH_MAP.

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 2; }
done
[ -x "$VH_MAP" ] || { echo "no $VH_MAP; build first"; exit 2; }
for f in Map.Dat 1650.000 2950.000; do
    [ -f "$BUILD_DIR/data/$f" ] || { echo "no $BUILD_DIR/data/$f; build first"; exit 2; }
done

WORK=$(mktemp -d)
XVFB_PID=""
MAP_PID=""
cleanup() {
    [ -n "$MAP_PID" ] && kill "$MAP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
exec </dev/null

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
done
[ -s "$WORK/display" ] || { echo "Xvfb did not start"; exit 2; }
export DISPLAY=":$(head -n1 "$WORK/display")"

mkdir "$WORK/game"
cp "$BUILD_DIR/data/Map.Dat" "$BUILD_DIR/data/1650.000" "$BUILD_DIR/data/2950.000" "$WORK/game/"
