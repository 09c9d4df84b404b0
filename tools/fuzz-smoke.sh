#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/<reader>_fuzz.cpp) with clang and runs
# each for a short while (seconds per target: the first argument, default 30),
# one after the other, starting from its committed seeds in fuzz/seeds/<target>.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzz targets skipped"
  exit 0
fi
build="$root/build-fuzz"
CC=clang CXX=clang++ "$root/tools/build.sh" "$build" \
  -DPLD_BUILD_FUZZ=ON -DPLD_BUILD_TESTS=OFF -DPLD_BUILD_BENCH=OFF -DPLD_SANITIZE=ON
# Known leaks inside dependencies are listed in fuzz/lsan.supp. Allegro is
# built without frame pointers: only the slow unwinder sees through it to the
# library a leak comes from, so the suppressions can match.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp:print_suppressions=0}
export ASAN_OPTIONS=${ASAN_OPTIONS:-fast_unwind_on_malloc=0}
shopt -s nullglob
for src in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  if [ -d "$root/fuzz/seeds/$name" ]; then cp -n "$root/fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null || true; fi
  echo "== $name ($seconds s)"
  "$build/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 "$corpus"
done
