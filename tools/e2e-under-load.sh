#!/usr/bin/env bash
# Runs the end-to-end tests (the built editor driven on private X servers)
# several times in a row while every core spins in a busy loop, as on a
# machine building something beside them. The busy loops end with the
# script, also when it fails or is interrupted.
# Usage: e2e-under-load.sh [build directory] [runs]   (default: build, 3)
# Prints each run's result and "runs N, failed M"; exits non-zero when a
# run failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}

spinners=()
stop_spinners() {
  for p in "${spinners[@]}"; do kill "$p" 2>/dev/null; done
  wait "${spinners[@]}" 2>/dev/null
  spinners=()
}
trap stop_spinners EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  spinners+=($!)
done

failed=0
for run in $(seq "$runs"); do
  echo "== run $run of $runs, $(nproc) busy loops"
  if (cd "$build" && xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
        ctest --output-on-failure -j"$(nproc)" --timeout 300 -R 'EndToEnd|e2e_|EditorRun'); then
    echo "== run $run passed"
  else
    echo "== run $run FAILED"
    failed=$((failed + 1))
  fi
done
echo "runs $runs, failed $failed"
[ "$failed" = 0 ]
