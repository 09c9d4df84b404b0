#!/usr/bin/env bash
# Builds the Debian package of the editor and prints its path on the last
# line. The build folder is the first argument (default: build-release, a
# release build without tests); an existing build folder is reused as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" >&2
build=${1:-$root/build-release}
if [ -f "$build/CMakeCache.txt" ]; then
  "$root/tools/build.sh" "$build" >&2
else
  "$root/tools/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DPLD_BUILD_TESTS=OFF -DPLD_BUILD_BENCH=OFF >&2
fi
build=$(cd "$build" && pwd)
rm -f "$build"/pld-avatar-editor_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/pld-avatar-editor_*.deb
