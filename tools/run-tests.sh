#!/usr/bin/env bash
# Installs what is missing, builds and runs every test under a virtual X
# server. With --sanitize the build uses AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-asan/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"

build="$root/build"
extra=()
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-asan"
  extra=(-DPLD_SANITIZE=ON -DPLD_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
"$root/tools/build.sh" "$build" "${extra[@]}"
cd "$build"
# The end-to-end tests drive real windows through a window manager on a
# virtual X server of their own; they wait for what they need, so a failure
# counts the first time. -noreset: a server resets when its last client
# ends, and drops a test that connects meanwhile.
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  ctest --output-on-failure -j"$(nproc)" --timeout 300
