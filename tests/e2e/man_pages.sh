#!/usr/bin/env bash
# Every manual page through groff with all warnings on: any warning fails.
#
#   man_pages.sh BUILD_DIR SOURCE_DIR
set -u
SOURCE_DIR=$(cd "${2:?source dir}" && pwd)
command -v groff >/dev/null 2>&1 || { echo "SKIP: groff is not installed"; exit 0; }
failures=0
for page in "$SOURCE_DIR"/man/*.1; do
    warnings=$(groff -man -ww -z "$page" 2>&1)
    if [ $? -ne 0 ] || [ -n "$warnings" ]; then
        echo "FAIL: $(basename "$page")"
        printf '  %s\n' "$warnings"
        failures=$((failures + 1))
    else
        echo "ok: $(basename "$page")"
    fi
done
for program in vh_map vh-data vh-atlas vh-compare vh-history vh-merge vh-notes vh-page vh-route varnholt-map; do
    [ -f "$SOURCE_DIR/man/$program.1" ] || { echo "FAIL: no manual page for $program"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ]
