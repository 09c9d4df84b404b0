#!/usr/bin/env bash
# Reruns every generator in tools/ into a scratch folder and compares what it
# makes with the files committed in the repository. Fails, naming each file,
# when a committed output differs from its generator's, is missing, or (in a
# folder a generator owns whole) is left over from an older run. Needs no
# network: the Unicode tables come from Debian's unicode-data package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# compare <scratch folder> <committed folder, relative> [whole]
compare() {
  local made=$1 committed=$2 whole=${3:-}
  local f name
  for f in "$made"/*; do
    name=$(basename "$f")
    if [ ! -e "$root/$committed/$name" ]; then
      echo "missing: $committed/$name (its generator makes it)"
      status=1
    elif ! cmp -s "$f" "$root/$committed/$name"; then
      echo "differs from what its generator makes: $committed/$name"
      status=1
    fi
  done
  if [ -n "$whole" ]; then
    for f in "$root/$committed"/*; do
      name=$(basename "$f")
      if [ ! -e "$made/$name" ]; then
        echo "not made by its generator any more: $committed/$name"
        status=1
      fi
    done
  fi
}

# run <generator> <arguments...>: runs it quietly, failing loudly.
run() {
  local generator=$1
  shift
  if ! python3 "$root/tools/$generator" "$@" >"$scratch/log" 2>&1; then
    cat "$scratch/log"
    echo "tools/$generator failed"
    exit 1
  fi
}

mkdir -p "$scratch/data" "$scratch/utf8" "$scratch/animation" "$scratch/seeds"
run make_data.py "$scratch/data"
run make_icon.py "$scratch/data"
run gen_theme_images.py "$scratch/data"
compare "$scratch/data" data

unicode_data=/usr/share/unicode/UnicodeData.txt
if [ -r "$unicode_data" ]; then
  run gen_unicode_tables.py "$unicode_data" "$scratch/utf8"
  compare "$scratch/utf8" utf8
else
  echo "$unicode_data not found (package unicode-data, see tools/setup.sh)"
  status=1
fi

run make_animation_seeds.py "$scratch/animation"
compare "$scratch/animation" fuzz/seeds/animation_file_fuzz whole

mkdir -p "$scratch/png_cases"
run make_png_cases.py "$scratch/png_cases"
compare "$scratch/png_cases" tests/editor/png_cases whole

run make_fuzz_seeds.py "$scratch/seeds"
for folder in "$scratch/seeds"/*; do
  compare "$folder" "fuzz/seeds/$(basename "$folder")" whole
done

if [ "$status" -eq 0 ]; then
  echo "generated files match their generators"
fi
exit "$status"
