#!/usr/bin/env bash
# Installs what is missing, builds and starts the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build" -DPLD_BUILD_TESTS=OFF -DPLD_BUILD_BENCH=OFF
exec "$root/build/pld-avatar-editor" "$@"
