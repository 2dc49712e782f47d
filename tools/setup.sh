#!/usr/bin/env bash
# One step from a fresh checkout to a running map utility: installs what is
# missing, builds, prepares the game directory and starts vh_map in it.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

"$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j "$(nproc)"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Built. No display here, so the map utility was not started; run $top/build/bin/varnholt-map on a desktop."
  exit 0
fi
exec "$top/build/bin/varnholt-map"
