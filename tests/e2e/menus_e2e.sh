#!/usr/bin/env bash
# Drives the built editor through its real GTK menu bar on a private X
# server with a window manager:
#   1. File > Quit with no changes ends the program with status 0;
#   2. Image > Mirror mirrors a drawing made with the pencil;
#   3. a screenshot of the window with the Image menu open (menu.png).
# Usage: menus_e2e.sh <editor executable> <output directory>
# Exits 77 (skipped) when the X tools are not installed.
set -uo pipefail

editor=$(realpath "$1")
out=$2
mkdir -p "$out"
for tool in Xvfb openbox xdotool xwininfo import compare convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pld-e2e-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server on a free display, so no other test's windows meet the
# window manager.
source "$(dirname "$0")/../../tools/x_session.sh"
x_session_start "$work" || exit 1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

editor_pid=
win=
# The editor's window whose drawing area (the child below the menu bar) is
# 816 x 848; sets win and area ("+absx+absy WxH+relx+rely"), or fails.
find_window() {
  win=; area=
  for w in $(xdotool search --onlyvisible --name 'Pello Deluxe Avatar Editor$' 2>/dev/null); do
    area=$(xwininfo -id "$w" -tree 2>/dev/null |
           awk '/^     0x/ && $0 ~ /816x848\+0\+[1-9]/ {print $NF, $(NF-1); exit}')
    if [ -n "$area" ]; then win=$w; return 0; fi
  done
  return 1
}

# Starts the editor and finds its window; sets X Y WIDTH HEIGHT (the
# top-level window, menu bar included), DX DY DW DH (the drawing area below
# the menu bar) and MENU_Y (the menu bar's middle row). The window manager
# places the window after it is mapped, so the window counts once it is
# found at the same place twice in a row and shows its first frame (the
# tool strip's top-left pixel); up to 120 s.
start_editor() {
  # Started away from any source tree, so the data beside the executable is
  # the one found.
  (cd "$work" && exec "$editor") >"$work/editor.out" 2>&1 &
  editor_pid=$!
  local found= last= deadline=$((SECONDS + 120))
  while [ $SECONDS -lt $deadline ] && kill -0 "$editor_pid" 2>/dev/null; do
    if find_window; then
      local now; now="$win $area"
      if [ "$now" = "$last" ] && [ "$(pixel_at "${area%% *}")" = "$strip_rgb" ]; then found=1; break; fi
      last=$now
    fi
    sleep 0.2
  done
  [ -n "$found" ] || { fail "no editor window with an 816 x 848 drawing area"; grep -v "ALSA\|AL lib" "$work/editor.out" | tail -5; return 1; }
  # Absolute geometry from xwininfo (xdotool's counts the frame's title bar).
  local info; info=$(xwininfo -id "$win")
  X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  WIDTH=$(awk '/^  Width/ {print $NF}' <<<"$info")
  HEIGHT=$(awk '/^  Height/ {print $NF}' <<<"$info")
  local abs rel rest
  read -r abs rel <<<"$area"
  DX=$(echo "$abs" | cut -d+ -f2); DY=$(echo "$abs" | cut -d+ -f3)
  DW=${rel%%x*}; rest=${rel#*x}; DH=${rest%%+*}
  MENU_Y=$(( (Y + DY) / 2 ))
}

# The colour the screen shows at "+x+y" (as srgb(r,g,b)).
pixel_at() {
  local x y; x=$(cut -d+ -f2 <<<"$1"); y=$(cut -d+ -f3 <<<"$1")
  import -window root -crop "1x1+$((x + 1))+$((y + 1))" +repage -format '%[pixel:p{0,0}]' info: 2>/dev/null
}
strip_rgb=$(convert "$(dirname "$editor")/data/drawing_tool_0.pcx" -format '%[pixel:p{0,0}]' info:)

# Waits up to $1 seconds for the editor to end; sets STATUS.
wait_editor() {
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$editor_pid" 2>/dev/null; then
      wait "$editor_pid"; STATUS=$?; return 0
    fi
    sleep 0.1
  done
  kill "$editor_pid" 2>/dev/null; wait "$editor_pid" 2>/dev/null; STATUS=timeout
  return 1
}

# The screen x of each pop-up menu shown (a mapped override-redirect
# window larger than a pixel: the window manager keeps a tiny one), one a
# line.
popup_xs() {
  local id info
  for id in $(xwininfo -root -children 2>/dev/null | awk '/^     0x/ {print $1}'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    grep -q 'Override Redirect State: yes' <<<"$info" && grep -q 'Map State: IsViewable' <<<"$info" &&
      awk '/Absolute upper-left X/ {x = $NF} /^  Width/ {w = $NF} /^  Height/ {h = $NF}
           END {if (w > 1 && h > 1) print x}' <<<"$info"
  done
}
# Waits up to 60 s until exactly $1 pop-up menus are shown, the last one
# not at x = $2 (when given); false when that never came.
wait_popups() {
  local deadline=$((SECONDS + 60)) xs
  while :; do
    xs=$(popup_xs)
    if [ "$(grep -c . <<<"$xs")" = "$1" ] && { [ -z "${2:-}" ] || [ "$(tail -1 <<<"$xs")" != "$2" ]; }; then
      return 0
    fi
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}
# Opens the menu bar's n-th menu (0 File, 1 Edit, 2 View, 3 Tool, 4 Image, 5 Help):
# once no menu is open, a click on File, then Right to move along the bar,
# each time waiting for the menu to show.
open_menu() {
  wait_popups 0 || fail "a menu stayed open"
  click $((X + 20)) "$MENU_Y"
  wait_popups 1 || fail "the File menu did not open"
  for _ in $(seq "$1"); do
    local was; was=$(popup_xs | tail -1)
    key Right
    wait_popups 1 "$was" || fail "Right did not open the next menu"
  done
}

# The canvas: 320 x 290 virtual pixels below the tool strip, on the 408 x 424
# virtual screen that the drawing area shows scaled with its aspect kept.
# Cut out of a screenshot and sampled back to its 64 x 58 pixels.
strip=$(identify -format '%h' "$(dirname "$editor")/data/drawing_tool_0.pcx")
canvas_geometry() {
  python3 - "$DW" "$DH" "$DX" "$DY" "$strip" <<'PY'
import sys
w, h, x, y, t = map(int, sys.argv[1:])
s = min(w / 408, h / 424)
ox, oy = x + (w - 408 * s) / 2, y + (h - 424 * s) / 2
print(round(320 * s), round(290 * s), round(ox), round(oy + t * s), round(ox + 30 * s), round(oy + (t + 60) * s), s)
PY
}
# Canvas shots (as canvas_shot $1 $2) until the command $3 accepts the
# shot, up to 60 s; false when it never does.
wait_canvas() {
  local deadline=$((SECONDS + 60))
  while :; do
    canvas_shot "$1" "$2"
    "$3" "$1" && return 0
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}
drawn_pixels() { convert "$1" -format '%[fx:round(mean*w*h)]' info:; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
# A stroke is in once the shot shows some drawn pixels and the one before
# it was the same.
stroke_done() {
  local ok=1
  [ "$(drawn_pixels "$1")" -ge 10 ] && [ -f "$work/previous.png" ] && [ "$(differing "$1" "$work/previous.png")" = 0 ] && ok=0
  cp "$1" "$work/previous.png"
  return $ok
}
mirrored() { [ "$(differing "$work/expected.png" "$1")" = 0 ]; }
nothing_drawn() { [ "$(drawn_pixels "$1")" = 0 ]; }

# The screen position of virtual pixel ($1, $2).
to_screen() {
  python3 - "$DW" "$DH" "$DX" "$DY" "$1" "$2" <<'PY'
import sys
w, h, x, y, vx, vy = map(int, sys.argv[1:])
s = min(w / 408, h / 424)
print(round(x + (w - 408 * s) / 2 + (vx + 0.5) * s), round(y + (h - 424 * s) / 2 + (vy + 0.5) * s))
PY
}
# The canvas's 64 x 58 pixels as a mask: white where the colour $2 is,
# black elsewhere (the checkerboard behind transparent pixels included).
# The pointer goes to the window's corner first, off the canvas.
canvas_shot() {
  read -r cw ch cx0 cy0 _ _ _ <<<"$(canvas_geometry)"
  xdotool mousemove $((X + WIDTH - 5)) $((Y + HEIGHT - 5))
  import -window root "$work/full.png"
  convert "$work/full.png" -crop "${cw}x${ch}+${cx0}+${cy0}" +repage -filter point -resize '64x58!' \
    -fuzz 8% -fill white -opaque "$2" -fill black +opaque white "$1"
}

echo "== File > Quit with no changes"
if start_editor; then
  open_menu 0
  key Up      # the last item: Quit
  key Return
  wait_editor 60
  [ "$STATUS" = 0 ] || fail "File > Quit ended with status $STATUS"
fi

echo "== Image > Mirror changes the drawing"
if start_editor; then
  # The left button's colour: the palette's swatch in column 5, row 6.
  read -r sx sy <<<"$(to_screen $((408 - 88 + 3 + 5 * 8 + 4)) $((strip + 32 + 6 * 8 + 4)))"
  click "$sx" "$sy"
  colour=$(convert "$(dirname "$editor")/data/drawing_palette.pcx" -format '%[pixel:p{44,52}]' info:)
  # A pencil stroke on the left half of the canvas: an L shape.
  read -r _ _ _ _ px py scale <<<"$(canvas_geometry)"
  xdotool mousemove "$px" "$py"; sleep 0.2; xdotool mousedown 1; sleep 0.1
  for i in $(seq 0 3 120); do xdotool mousemove "$px" $((py + i)); sleep 0.03; done
  for i in $(seq 0 3 80); do xdotool mousemove $((px + i)) $((py + 120)); sleep 0.03; done
  sleep 0.1; xdotool mouseup 1
  rm -f "$work/previous.png"
  wait_canvas "$work/before.png" "$colour" stroke_done || fail "the pencil stroke did not come to rest"
  convert "$work/before.png" -flop "$work/expected.png"
  open_menu 4
  key Down    # the first item: Mirror
  key Return
  wait_canvas "$work/after.png" "$colour" mirrored
  changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)
  mismatched=$(compare -metric AE "$work/expected.png" "$work/after.png" null: 2>&1)
  drawn=$(drawn_pixels "$work/before.png")
  [ "$drawn" -ge 10 ] || fail "the pencil stroke drew only $drawn pixels"
  [ "${changed%% *}" != 0 ] || fail "Mirror left the drawing unchanged"
  [ "${mismatched%% *}" = 0 ] || fail "Mirror gave something other than the mirrored drawing ($mismatched pixels differ)"
  cp "$work/before.png" "$out/mirror_before.png"; cp "$work/after.png" "$out/mirror_after.png"

  echo "== Screenshot of the open Image menu"
  # Shown once the screen below the bar's Image title changes.
  import -window root -crop "300x200+$X+$DY" +repage "$work/closed.png"
  open_menu 4
  key Down
  deadline=$((SECONDS + 60))
  until import -window root -crop "300x200+$X+$DY" +repage "$work/open.png" &&
        [ "$(differing "$work/closed.png" "$work/open.png")" != 0 ]; do
    [ $SECONDS -lt $deadline ] || { fail "the Image menu did not open"; break; }
    sleep 0.2
  done
  import -window root "$work/full.png"
  convert "$work/full.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/menu.png"
  key Escape
  key Escape

  echo "== Edit > Undo twice, then File > Quit; the undo history goes with the editor"
  ls -d "$TMPDIR"/pld-avatar-editor-undo-* >/dev/null 2>&1 || fail "no undo history while the editor runs"
  for _ in 1 2; do
    open_menu 1
    key Down  # the first item: Undo
    key Return
  done
  wait_canvas "$work/undone.png" "$colour" nothing_drawn
  left=$(drawn_pixels "$work/undone.png")
  [ "$left" = 0 ] || fail "after two undos $left drawn pixels are left"
  open_menu 0
  key Up
  key Return
  wait_editor 60
  [ "$STATUS" = 0 ] || fail "File > Quit after undoing everything ended with status $STATUS"
  ! ls -d "$TMPDIR"/pld-avatar-editor-undo-* >/dev/null 2>&1 || fail "the undo history was left behind"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"; exit 1
fi
echo "all checks passed"
