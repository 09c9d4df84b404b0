#!/usr/bin/env bash
# Measures the editor beside other pixel editors installed from Debian (for
# example grafx2 and mtpaint; they are for this comparison only, never
# dependencies) with editor_session_bench, on one private X server: the
# programs take turns, one run each per round, and each figure is the median
# of the rounds.
# Usage: bench/compare_editors.sh BUILD_DIR [ROUNDS] [SECONDS] [program ...]
set -euo pipefail
build=${1:?build directory}
rounds=${2:-3}
seconds=${3:-20}
shift $(( $# < 3 ? $# : 3 ))
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(grafx2 mtpaint)
bench="$build/bench/editor_session_bench"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run_all() {
  for round in $(seq 1 "$rounds"); do
    "$bench" --runs 1 --seconds "$seconds" | grep '^run' | sed 's/^/editor /' >> "$out/runs"
    for p in "${programs[@]}"; do
      "$bench" --runs 1 --seconds "$seconds" "$p" | grep '^run' | sed "s/^/$p /" >> "$out/runs"
    done
  done
}
export -f run_all
export bench rounds seconds out
export programs_list="${programs[*]}"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c 'programs=($programs_list); '"$(declare -f run_all)"'; run_all'
header="| | this editor |"
for p in "${programs[@]}"; do header="$header $p |"; done
echo "$header"
for what in "first screen" "idle" "pointer moving"; do
  row="| $what |"
  for p in editor "${programs[@]}"; do
    m=$(grep "^$p run" "$out/runs" | sed -E "s/.*$what ([0-9.]+).*/\1/" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    row="$row $m |"
  done
  echo "$row"
done
echo
echo "Each run (rounds in order):"
cat "$out/runs"
