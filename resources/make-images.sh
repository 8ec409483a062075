#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick and writes the files the resource script embeds:
#   app.ico        application and tray icon: a blue label printer with a bar-coded label coming out;
#                  16, 20, 24, 32, 40 and 48 px with alpha, 48 px in 256 colours, 256 px as PNG
#   folder.bmp     20 x 20 yellow folder for the folder buttons
#   minimizar.bmp  32 x 16 strip: "send to tray" glyph, normal then disabled
# The build only uses the generated files; run this by hand after changing a drawing and commit
# its output together with this script.
#
# Bitmaps are 24-bit BMP3 without alpha. Their background is the key colour magenta
# RGB(255,0,255), which no drawing uses, so the code can mask it out exactly; every corner pixel
# (top-left in particular) has that colour.
#
# Needs ImageMagick 6 (`convert`) or 7 (`magick`); set CONVERT to override.
set -euo pipefail
shopt -s extglob

here=$(cd "$(dirname "$0")" && pwd)
if [[ -z "${CONVERT:-}" ]]; then
  if command -v magick >/dev/null 2>&1; then CONVERT=magick; else CONVERT=convert; fi
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

readonly KEY='#FF00FF'

# ---------------------------------------------------------------------------------------------
# Icon. The drawing is laid out on a 48-unit grid; each size maps the grid onto its pixels and
# rounds every edge to a whole pixel, so straight edges stay sharp at every size. Rectangles are
# given half-open in grid units: x0 y0 x1 y1 covers [x0,x1) x [y0,y1).

size=48 # pixel size being drawn; set by icon_png
line=1  # outline width in pixels at that size

px() { echo $(((($1) * size * 2 + 48) / 96)); } # grid unit -> nearest pixel edge

ops=() # drawing operations of the picture being drawn

# rect FILL x0 y0 x1 y1 [INSET]: filled rectangle, shrunk by INSET outline widths.
rect() {
  local fill=$1 i=$((${6:-0} * line))
  local a b c d
  a=$(($(px "$2") + i)) b=$(($(px "$3") + i)) c=$(($(px "$4") - 1 - i)) d=$(($(px "$5") - 1 - i))
  ((c >= a && d >= b)) || return 0
  ops+=(-fill "$fill" -draw "rectangle $a,$b $c,$d")
}

# rrect FILL x0 y0 x1 y1 RADIUS [INSET]: rounded rectangle (radius in grid units).
rrect() {
  local fill=$1 i=$((${7:-0} * line))
  local a b c d r
  a=$(($(px "$2") + i)) b=$(($(px "$3") + i)) c=$(($(px "$4") - 1 - i)) d=$(($(px "$5") - 1 - i))
  r=$(($(px "$6") - i))
  ((r >= 1)) || r=1
  ops+=(-fill "$fill" -draw "roundrectangle $a,$b $c,$d $r,$r")
}

# barcode FILL x0 y0 x1 y1: bar code filling the area (grid units, half-open). The pattern is laid
# out in whole-pixel modules, cut short on small sizes, and centred.
readonly BARS=101101001101011
barcode() {
  local fill=$1 a b c d
  a=$(px "$2") b=$(px "$3") c=$(px "$4") d=$(px "$5")
  local avail=$((c - a)) n=${#BARS} m=1
  ((avail >= n)) && m=$((avail / n))
  local pattern=${BARS:0:$((avail / m))}
  pattern=${pattern%%+(0)}
  local x=$((a + (avail - ${#pattern} * m) / 2)) k
  for ((k = 0; k < ${#pattern}; k++)); do
    [[ ${pattern:k:1} == 1 ]] && ops+=(-fill "$fill" -draw "rectangle $((x + k * m)),$b $((x + k * m + m - 1)),$((d - 1))")
  done
  return 0
}

icon_png() { # icon_png SIZE OUT.png
  size=$1
  line=$((size / 40))
  ((line >= 1)) || line=1
  ops=()
  # Paper-roll cover on top of the printer: light grey with a darker rim.
  rrect '#5C6B7A' 8 6 40 22 4
  rrect '#DCE3EA' 8 6 40 22 4 1
  rect '#F7F9FB' 12 9 36 11 0
  # Printer body: blue with a dark-blue rim and a lighter band along its top.
  rrect '#1B4A80' 2 17 46 38 5
  rrect '#2F74C8' 2 17 46 38 5 1
  rect '#6FA8EE' 6 19 42 21 0
  # Status lamp.
  rect '#56D16A' 37 23 41 26 0
  # Output slot and the label coming out of it: white with a grey edge and a bar code.
  rect '#0F2A4D' 9 28 39 32 0
  rect '#7D8A97' 12 30 36 47 0
  rect '#FFFFFF' 12 30 36 47 1
  barcode '#1E2833' 15 34 33 43
  "$CONVERT" -size "${size}x${size}" xc:none "${ops[@]}" "PNG32:$2"
}

for s in 16 20 24 32 40 48 256; do
  icon_png "$s" "$work/icon-$s.png"
done
# A 256-colour copy of the 48 x 48 picture for displays without true colour: palette plus the
# icon's one-bit transparency mask.
"$CONVERT" "$work/icon-16.png" "$work/icon-20.png" "$work/icon-24.png" "$work/icon-32.png" \
  "$work/icon-40.png" "$work/icon-48.png" \
  \( "$work/icon-48.png" -channel A -threshold 50% +channel +dither -colors 255 -type PaletteAlpha \) \
  "$work/icon-256.png" -respect-parentheses "$here/app.ico"

# ---------------------------------------------------------------------------------------------
# Button bitmaps: pixel drawings (coordinates are inclusive pixels) without antialiasing, so no
# edge pixel blends with the key colour.

# bmp3 IN.png OUT.bmp: writes a 24-bit BMP3 with the key colour behind the drawing.
bmp3() {
  "$CONVERT" "$1" -background "$KEY" -alpha remove -alpha off -type TrueColor "BMP3:$2"
}

# Folder, 20 x 20: back panel with its tab, and the lighter front cover.
"$CONVERT" -size 20x20 xc:none +antialias \
  -fill '#A8740C' -draw 'rectangle 1,3 8,6' -draw 'rectangle 1,5 18,17' \
  -fill '#E9B53A' -draw 'rectangle 2,4 7,6' -draw 'rectangle 2,6 17,16' \
  -fill '#A8740C' -draw 'rectangle 1,8 18,17' \
  -fill '#FFD55C' -draw 'rectangle 2,9 17,16' \
  -fill '#FFEDA6' -draw 'rectangle 2,9 17,9' \
  "PNG32:$work/folder.png"
bmp3 "$work/folder.png" "$here/folder.bmp"

# "Send to tray", 16 x 16: a blue arrow pointing down onto the taskbar.
"$CONVERT" -size 16x16 xc:none +antialias \
  -fill '#1B4A80' -draw 'rectangle 5,0 10,5' \
  -draw 'rectangle 1,5 14,5' -draw 'rectangle 2,6 13,6' -draw 'rectangle 3,7 12,7' \
  -draw 'rectangle 4,8 11,8' -draw 'rectangle 5,9 10,9' -draw 'rectangle 6,10 9,10' \
  -draw 'rectangle 7,11 8,11' \
  -fill '#3C8AE6' -draw 'rectangle 6,1 9,5' \
  -draw 'rectangle 3,6 12,6' -draw 'rectangle 4,7 11,7' -draw 'rectangle 5,8 10,8' \
  -draw 'rectangle 6,9 9,9' -draw 'rectangle 7,10 8,10' \
  -fill '#5C6B7A' -draw 'rectangle 1,13 14,13' \
  -fill '#3E4954' -draw 'rectangle 1,14 14,14' \
  "PNG32:$work/minimizar.png"
# Disabled: the same drawing in light, flat greys.
"$CONVERT" "$work/minimizar.png" -colorspace Gray +level 55%,82% -colorspace sRGB \
  "PNG32:$work/minimizar-disabled.png"
"$CONVERT" "$work/minimizar.png" "$work/minimizar-disabled.png" +append \
  "PNG32:$work/minimizar-strip.png"
bmp3 "$work/minimizar-strip.png" "$here/minimizar.bmp"
