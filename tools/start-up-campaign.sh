#!/usr/bin/env bash
# Starts the editor many times on a private X server with a window manager
# and counts how each start went: the window came up with its 816 x 848
# drawing area below the menu bar and Ctrl+Q ended the program with status 0,
# or it crashed (with a backtrace from its core file), hung, or came up with
# another size.
# Usage: start-up-campaign.sh <editor executable> <starts> [busy]
# With "busy", every core spins in a busy loop during the whole campaign.
# The counts go to standard output, the backtraces to ./start-up-crashes/
# (crash-<n>.txt for a start that crashed, hung-<n>.txt for one stopped with
# SIGABRT because it did not end). A hung start either never showed its window
# or did not end on Ctrl+Q; the two are counted apart.
set -uo pipefail

editor_src=$(realpath "$1")
starts=$2
busy=${3:-}
here=$(pwd)
for tool in Xvfb openbox xdotool xwininfo gdb; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pld-campaign-XXXXXX")
pids=()
spinners=()
cleanup() {
  for p in "${spinners[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The editor with its data in a folder of its own: it changes to its data
# folder, and a core file lands in the working directory.
mkdir -p "$work/app" "$here/start-up-crashes"
cp "$editor_src" "$work/app/"
cp -r "$(dirname "$editor_src")/data" "$work/app/"
editor="$work/app/$(basename "$editor_src")"
ulimit -c unlimited
case $(cat /proc/sys/kernel/core_pattern) in
  core*) ;;
  *) echo "note: /proc/sys/kernel/core_pattern is not a plain file name; no backtraces will be collected" ;;
esac
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

# The editor gets LP_NUM_THREADS as this script was given it (the session
# sets it for the other programs on the server): whether the editor sets it
# itself is part of what is tried.
user_lp_num_threads=${LP_NUM_THREADS-}
user_lp_num_threads_set=${LP_NUM_THREADS+set}
source "$(dirname "$0")/x_session.sh"
x_session_start "$work" || exit 2
if [ -n "$user_lp_num_threads_set" ]; then
  export LP_NUM_THREADS=$user_lp_num_threads
else
  unset LP_NUM_THREADS
fi

if [ "$busy" = busy ]; then
  for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    spinners+=($!)
  done
fi

# The editor's drawing area: the window below its menu bar; sets size.
area_size() {
  size=
  local w
  for w in $(xdotool search --pid "$1" --onlyvisible --name 'Pello Deluxe Avatar Editor$' 2>/dev/null); do
    size=$(xwininfo -id "$w" -tree 2>/dev/null |
           awk '/^     0x/ && $0 ~ /[0-9]+x[0-9]+\+0\+[1-9]/ {split($(NF-1), a, "+"); print a[1]; exit}')
    [ -n "$size" ] && return 0
  done
  return 1
}

ok=0 crashed=0 no_window=0 quit_ignored=0 wrong_size=0 failed=0
for n in $(seq "$starts"); do
  rm -f "$work"/app/core* "$work"/app/data/core*
  (cd "$work/app" && exec "$editor") >"$work/out" 2>&1 &
  pid=$!
  result=
  # Up to 60 s for the window; a drawing area of another size that stays
  # for 10 s counts as the wrong size.
  deadline=$((SECONDS + 60)) settled=
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$pid" 2>/dev/null; then result=ended; break; fi
    if area_size "$pid"; then
      if [ "$size" = 816x848 ]; then result=window; break; fi
      [ -n "$settled" ] || settled=$((SECONDS + 10))
      [ $SECONDS -lt "$settled" ] || { result=size; break; }
    fi
    sleep 0.1
  done
  status=
  if [ "$result" = window ] || [ "$result" = size ]; then
    xdotool keydown ctrl keydown q; sleep 0.3; xdotool keyup q keyup ctrl
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  if kill -0 "$pid" 2>/dev/null; then
    kill -ABRT "$pid" 2>/dev/null; sleep 2; kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if [ -n "$result" ] && [ "$result" != ended ]; then
      quit_ignored=$((quit_ignored + 1))
    else
      no_window=$((no_window + 1))
    fi
    status=hung
  else
    wait "$pid"; status=$?
  fi
  core=$(ls "$work"/app/core* "$work"/app/data/core* 2>/dev/null | head -n1)
  if [ "$status" != hung ] && [ "$status" -ge 128 ]; then
    crashed=$((crashed + 1))
  elif [ "$status" = 0 ] && [ "$result" = window ]; then
    ok=$((ok + 1))
  elif [ "$status" = 0 ] && [ "$result" = size ]; then
    wrong_size=$((wrong_size + 1))
  elif [ "$status" != hung ]; then
    failed=$((failed + 1))
  fi
  if [ -n "$core" ]; then
    kind=crash; [ "$status" = hung ] && kind=hung
    gdb -batch -ex 'thread apply all bt' "$editor" "$core" >"$here/start-up-crashes/$kind-$n.txt" 2>&1
    cp "$work/out" "$here/start-up-crashes/$kind-$n.out"
  fi
  [ "$status" = 0 ] && [ "$result" = window ] || echo "start $n: ${result:-no window}, status $status${size:+, area $size}"
done
echo "starts $starts${busy:+ (busy cores)}: $ok fine, $crashed crashed, $no_window without a window in 60 s," \
  "$quit_ignored did not end on Ctrl+Q, $wrong_size wrong size, $failed other failures"
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
