#!/usr/bin/env bash
# A short, fixed-time fuzzing run of every harness under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a clang build of its own beside the main one.
# Usage: fuzz_short.sh BUILD_DIR SOURCE_DIR [SECONDS]
set -euo pipefail
build="$1"
src="$2"
seconds="${3:-${VH_FUZZ_SECONDS:-20}}"

if grep -q '^VH_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "sanitizer build: the fuzzers already ran under the sanitizers in the main build"
  exit 0
fi
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed; fuzzing skipped" >&2
  exit 0
fi

fuzz="$build/fuzz"
CC=clang CXX=clang++ cmake -S "$src" -B "$fuzz" -DVH_FUZZ=ON -DVH_BUILD_TESTS=OFF -DVH_BUILD_BENCH=OFF \
  -DVH_BUILD_SDL=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzz" -j "$(nproc)" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for harness in "$fuzz"/bin/*_fuzz; do
  [ -x "$harness" ] || continue
  name="$(basename "$harness")"
  corpus="$fuzz/corpus/$name"
  mkdir -p "$corpus"
  if [ -z "$(ls -A "$corpus")" ] && command -v python3 >/dev/null; then
    python3 "$src/tests/fuzz/seeds.py" "$corpus"
  fi
  echo "== $name for ${seconds}s"
  if ! (cd "$fuzz" && "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=8192 \
        -print_final_stats=1 "$corpus" 2>"$fuzz/$name.log"); then
    tail -n 60 "$fuzz/$name.log" >&2
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$fuzz/$name.log" | tail -n 2
  fi
done
exit $status
