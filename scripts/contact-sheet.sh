#!/usr/bin/env bash
# Renders every generated picture as the handheld shows it (the 640x520 canvas shrunk
# to 320x240 by dropping pixels), labelled, into one PNG for a look over the art. Each
# background appears twice: exactly as the display shows it (SDL's stretch keeps canvas
# pixel (2x, (y * 141994) >> 16)), and as drawn, averaged down, to compare with.
# Usage: scripts/contact-sheet.sh RUN_DIR OUT.png
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 RUN_DIR OUT.png" >&2
  exit 2
fi
run=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# display FILE OUT: the 640x520 picture as the 320x240 display shows it. Debian's own
# Python, which has python3-pil and python3-numpy.
display() {
  /usr/bin/python3 -B -c '
import sys
import numpy as np
from PIL import Image
canvas = np.asarray(Image.open(sys.argv[1]).convert("RGB"))
rows = (np.arange(240) * ((canvas.shape[0] << 16) // 240)) >> 16
Image.fromarray(canvas[rows][:, ::2]).save(sys.argv[2])' "$1" "$2"
}

n=0
add() {  # add FILE: one shrunk, labelled tile (two for a background)
  local f=$1 name w h
  name=${f#"$run"/graphics/}
  read -r w h < <(identify -format '%w %h\n' "$f")
  n=$((n + 1))
  if [ "$w" -eq 640 ] && [ "$h" -eq 520 ]; then
    display "$f" "$work/$(printf %03d $n).png"
    echo "$name, on the display" > "$work/$(printf %03d $n).txt"
    n=$((n + 1))
    convert "$f" -resize 320x240! "$work/$(printf %03d $n).png"
    name="$name, as drawn (averaged)"
  else
    local sw=$(( (w + 1) / 2 )) sh=$(( (h * 240 + 519) / 520 ))
    # Keyed white shows as a checker so transparent parts stand out.
    convert -size "${sw}x${sh}" pattern:checkerboard \
      \( "$f" -sample "${sw}x${sh}!" -transparent white \) -composite \
      "$work/$(printf %03d $n).png"
  fi
  echo "$name" > "$work/$(printf %03d $n).txt"
}

for f in "$run"/graphics/backround_*.bmp; do add "$f"; done
for f in "$run"/graphics/*.bmp; do
  case $f in */backround_*) ;; *) add "$f" ;; esac
done
for f in "$run"/graphics/buttons/*.bmp "$run"/graphics/faces/*.bmp; do add "$f"; done

font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
sheet() {  # sheet OUT GEOMETRY TILES...: one labelled montage of uniform cells
  local out=$1 geometry=$2 args=() img
  shift 2
  for img in "$@"; do
    args+=(-label "$(cat "${img%.png}.txt")" "$img")
  done
  montage "${args[@]}" -tile 6x -geometry "$geometry" -background '#202028' \
    -fill '#e0e0e0' -font "$font" -pointsize 10 "$out"
}
big=() small=()
for img in "$work"/[0-9]*.png; do
  if [ "$(identify -format %w "$img")" -eq 320 ]; then big+=("$img"); else small+=("$img"); fi
done
sheet "$work/big.png" '320x240+6+6' "${big[@]}"
sheet "$work/small.png" '200x64+4+4>' "${small[@]}"
convert "$work/big.png" "$work/small.png" -background '#202028' -gravity west -append +repage "$out"
echo "wrote $out"
