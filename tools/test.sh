#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite:
# unit and whole-program tests, and the end-to-end runs in a virtual display
# and a terminal. Pass a build directory and extra CMake options to build a
# variant, e.g. tools/test.sh build-asan -DVH_SANITIZE=ON
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
shift || true
case "$build" in /*) ;; *) build="$top/$build" ;; esac

cmake -S "$top" -B "$build" -DVH_WERROR=ON "$@"
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)" </dev/null
