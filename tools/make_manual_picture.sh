#!/usr/bin/env bash
# Draws data/manual/editor.png, the picture of the editor's screen in the
# user manual, from the editor's own data files (tool strip, palette,
# palette frame, checkerboard) laid out as the editor lays them out on its
# 408 x 424 screen, with a sample face on the canvas, shown twice as large.
# Needs ImageMagick and the DejaVu fonts (both installed by tools/setup.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/data
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

V=408; H=424; T=32; P=88; S=$(((V - P) / 4)); F=58

# A sample face, 64 x 58 with a transparent background.
convert -size 64x58 xc:none +antialias \
  -fill '#f2c230' -stroke '#3a2a10' -strokewidth 1 -draw 'ellipse 32,29 24,24 0,360' \
  -stroke none -fill '#3a2a10' -draw 'rectangle 22,20 26,26' -draw 'rectangle 38,20 42,26' \
  -fill none -stroke '#b03020' -strokewidth 2 -draw 'arc 20,26 44,44 20,160' \
  "$tmp/face.png"
# The other three faces: the same face recoloured.
for i in 1 2 3; do
  convert "$tmp/face.png" -modulate 100,100,$((100 + i * 30)) "$tmp/face$i.png"
done
cp "$tmp/face.png" "$tmp/face0.png"

checker() { convert -size "$1x$2" tile:"$data/drawing_bg.pcx" "$3"; }
checker 320 290 "$tmp/grid.png"
checker 30 26 "$tmp/swatch.png"
checker 64 26 "$tmp/hover.png"
convert "$tmp/face.png" -filter point -resize 500% "$tmp/canvas.png"
# The magnifier: the pixels around a point of the face, enlarged.
convert "$tmp/grid.png" -crop 64x64+0+0 +repage \
  \( "$tmp/face.png" -crop 16x16+16+14 +repage -filter point -resize 400% \) -composite \
  -fill none -stroke white -draw 'rectangle 28,28 35,35' "$tmp/magnifier.png"

preview_y=$((T + 5 * F + 14))
caption_y=$((T + 5 * F + 78))
args=()
for i in 0 1 2 3; do
  args+=("$tmp/face$i.png" -geometry "+$(((V - P) / 8 + S * i - 32))+$preview_y" -composite)
done
captions=(Normal Happy Pain Upset)
text=()
for i in 0 1 2 3; do
  text+=(-draw "text $(((V - P) / 8 + S * i - ${#captions[i]} * 4)),$((caption_y + 12)) '${captions[i]}'")
done

convert -size ${V}x${H} xc:black \
  "$tmp/grid.png" -geometry +0+$T -composite \
  -fill '#004000' -draw "rectangle 0,$preview_y $((S - 1)),$((T + 5 * F + 142))" \
  "$tmp/canvas.png" -geometry +0+$T -composite \
  "${args[@]}" \
  "$data/drawing_tool_0.pcx" -geometry +0+0 -composite \
  "$data/drawing_palette_gui.pcx" -geometry +$((V - P))+$T -composite \
  "$data/drawing_palette.pcx" -geometry +$((V - P + 3))+$((T + 32)) -composite \
  "$tmp/swatch.png" -geometry +$((V - P + 3))+$((T + 3)) -composite \
  "$tmp/swatch.png" -geometry +$((V - P + 37))+$((T + 3)) -composite \
  "$tmp/hover.png" -geometry +$((V - P + 3))+$((T + 291)) -composite \
  -fill '#3a2a10' -draw "rectangle $((V - P + 3)),$((T + 3)) $((V - P + 32)),$((T + 28))" \
  -fill '#f2c230' -draw "rectangle $((V - P + 3)),$((T + 291)) $((V - P + 66)),$((T + 316))" \
  "$tmp/magnifier.png" -geometry +343+358 -composite \
  -font "$font" -pointsize 11 -fill white "${text[@]}" \
  -filter point -resize 200% -strip "$data/manual/editor.png"
echo "wrote $data/manual/editor.png"
