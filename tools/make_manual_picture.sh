#!/usr/bin/env bash
# Makes data/manual/editor.png, the picture of the editor in the user manual:
# a screenshot of the built editor (default build/pld-avatar-editor) on a
# private X server, with a sample avatar opened through File > Open, a colour
# picked for each mouse button and the pointer over the canvas.
# Needs Xvfb, openbox, xdotool, xwininfo and ImageMagick (tools/setup.sh).
# Usage: tools/make_manual_picture.sh [editor executable]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
editor=$(realpath "${1:-$root/build/pld-avatar-editor}")
out=$root/data/manual/editor.png
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The sample avatar: a round face, the same face recoloured for the others.
convert -size 64x58 xc:none +antialias \
  -fill '#f2c230' -stroke '#3a2a10' -strokewidth 1 -draw 'ellipse 32,29 24,24 0,360' \
  -stroke none -fill '#3a2a10' -draw 'rectangle 22,20 26,26' -draw 'rectangle 38,20 42,26' \
  -fill none -stroke '#b03020' -strokewidth 2 -draw 'arc 20,26 44,44 20,160' "$work/face0.png"
for i in 1 2 3; do convert "$work/face0.png" -modulate 100,100,$((100 + i * 30)) "$work/face$i.png"; done
convert "$work/face0.png" "$work/face1.png" "$work/face2.png" "$work/face3.png" +append "$work/sample.png"
printf '[Tags]\nname=Sunny\nauthor=Pello team\ncomment=The manual'"'"'s sample\n' >"$work/sample.ini"

source "$root/tools/x_session.sh"
x_session_start "$work" || exit 1

(cd "$work" && exec "$editor") >"$work/editor.out" 2>&1 &
pids+=($!)
win=
for _ in $(seq 300); do
  for w in $(xdotool search --onlyvisible --name 'Pello Deluxe Avatar Editor$' 2>/dev/null); do
    if xwininfo -id "$w" -tree | grep -q '816x848+0+[1-9]'; then win=$w; fi
  done
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "the editor did not start" >&2; exit 1; }
sleep 2
info=$(xwininfo -id "$win")
X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
W=$(awk '/^  Width/ {print $NF}' <<<"$info")
H=$(awk '/^  Height/ {print $NF}' <<<"$info")
TOP=$((Y + H - 848))  # the drawing area, twice the 408 x 424 screen

# File > Open, then the path typed into the file chooser.
click $((X + 20)) $(((Y + TOP) / 2))
key Down; key Down; key Return
sleep 1.5
key ctrl+l
xdotool type --delay 20 "$work/sample.png"
sleep 0.3
key Return
sleep 1.5
# Colours: red for the left button, dark brown for the right one.
click $((X + 2 * 367)) $((TOP + 2 * 116))
click $((X + 2 * 339)) $((TOP + 2 * 92)) 3
# The pointer over an eye, so the magnifier shows it.
xdotool mousemove $((X + 2 * 5 * 24)) $((TOP + 2 * (32 + 5 * 22)))
sleep 1
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "${W}x${H}+$X+$Y" +repage -strip "$out"
echo "wrote $out"
