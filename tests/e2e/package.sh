#!/usr/bin/env bash
# The Debian package as a player gets it: cpack -G DEB in the build
# directory, the package unpacked into a fresh tree with dpkg -x, and every
# installed file the README names found there; the control file has the
# shared-library dependencies that dpkg-shlibdeps found; lintian, Debian's
# package checker, finds no error in it; the launcher and the programs of the
# tree answer --version.
#
#   package.sh BUILD_DIR SOURCE_DIR
set -u

BUILD_DIR=$(cd "${1:?build dir}" && pwd)
SOURCE_DIR=$(cd "${2:?source dir}" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 0
    fi
done
# On a Debian system these are needed too: cpack's dependency search asks
# file which files are programs, and lintian checks the package.
for tool in file lintian; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is not installed (tools/install-deps.sh installs it)"
        exit 1
    fi
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
exec </dev/null
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

(cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1) ||
    { echo "FAIL: cpack -G DEB failed"; cat "$WORK/cpack.log"; exit 1; }
DEB=$(ls "$WORK"/out/varnholt-map_*.deb 2>/dev/null | head -n1)
[ -n "$DEB" ] || { echo "FAIL: no varnholt-map_*.deb"; ls -R "$WORK/out"; exit 1; }
pass "cpack made $(basename "$DEB")"

depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libsdl2 libpng libncurses libc6; do
    case "$depends" in
        *"$lib"*) pass "Depends names $lib" ;;
        *) fail "Depends ($depends) lacks $lib" ;;
    esac
done

# Errors fail the test; warnings are shown but pass.
lintian --fail-on error "$DEB" >"$WORK/lintian.out" 2>&1
status=$?
grep -v "running with root privileges" "$WORK/lintian.out"
[ "$status" -eq 0 ] && ! grep -q '^E: ' "$WORK/lintian.out" && pass "lintian finds no error in the package" ||
    fail "lintian (status $status) finds errors in the package"

TREE="$WORK/tree"
dpkg -x "$DEB" "$TREE"
# The files the README's installation section names, as /usr/... paths.
named=$(sed -n '/^<!-- installed files -->$/,/^<!-- end of installed files -->$/p' "$SOURCE_DIR/README.md" |
    grep -o '`/usr/[^`]*`' | tr -d '`')
[ -n "$named" ] || fail "the README names no installed files"
for path in $named; do
    if [ -e "$TREE$path" ]; then pass "$path is in the package"; else fail "$path is missing from the package"; fi
done

# Every command the package installs answers --version with the package's
# version and --help, refuses an unknown option with status 2 and has its
# manual page.
for path in "$TREE"/usr/bin/*; do
    program=$(basename "$path")
    out=$("$path" --version 2>&1)
    [ "$out" == "$program $(dpkg-deb -f "$DEB" Version)" ] && pass "$program --version: $out" ||
        fail "$program --version said: $out"
    "$path" --help >"$WORK/help.out" 2>&1 && [ -s "$WORK/help.out" ] && pass "$program --help" ||
        fail "$program --help failed or said nothing"
    "$path" --no-such-option >/dev/null 2>&1
    status=$?
    [ "$status" -eq 2 ] && pass "$program refuses an unknown option with status 2" ||
        fail "$program --no-such-option: status $status"
    [ -f "$TREE/usr/share/man/man1/$program.1.gz" ] && pass "$program has its manual page" ||
        fail "$program has no manual page in the package"
done
# The launcher from the tree finds the bundled world beside it, and without
# a display creates nothing.
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR"
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$HOME_DIR" XDG_DATA_HOME="$HOME_DIR/data" \
    "$TREE/usr/bin/varnholt-map" >"$WORK/launch.out" 2>&1
status=$?
[ "$status" -eq 1 ] && [ ! -e "$HOME_DIR/data" ] && grep -q "no display" "$WORK/launch.out" &&
    pass "the launcher without a display says so and creates nothing" ||
    fail "launcher without a display: status $status, $(cat "$WORK/launch.out"), $(ls -A "$HOME_DIR")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all package checks passed"
