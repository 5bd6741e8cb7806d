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

# The game's texts at their sizes, from the font's bitmap strikes as FreeType takes them,
# black on white on the canvas and shown as the display shows them.
texts() {
  /usr/bin/python3 -B -c '
import sys
import numpy as np
from PIL import Image
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
cmap = font.getBestCmap()
strikes = {s.bitmapSizeTable.ppemY: d for s, d in zip(font["EBLC"].strikes, font["EBDT"].strikeData)}
for n, (what, size, text) in enumerate([
        ("score box", 16, "1234567890"), ("percentage", 16, "75%"), ("final score", 30, "770"),
        ("points", 32, "+120"), ("round banner", 40, "Round12")]):
    glyphs = [strikes[size][cmap[ord(c)]] for c in text]
    width = sum(g.metrics.Advance for g in glyphs)
    canvas = np.full((size + 1, width), 255, np.uint8)
    x = 0
    for g in glyphs:
        m = g.metrics
        for r in range(m.height):
            bits = np.unpackbits(np.frombuffer(g.getRow(r, metrics=m), np.uint8))[:m.width]
            row = canvas[size - m.BearingY + r, x + m.BearingX:x + m.BearingX + m.width]
            row[bits == 1] = 0
        x += m.Advance
    rows = (np.arange((canvas.shape[0] * 240 + 519) // 520) * ((520 << 16) // 240)) >> 16
    Image.fromarray(canvas[rows][:, ::2]).save("%s/text-%d.png" % (sys.argv[2], n))
    with open("%s/text-%d.txt" % (sys.argv[2], n), "w") as f:
        f.write("text: %s, %d pt" % (what, size))' "$1" "$2"
}
texts "$run/graphics/fonts/arialbd.ttf" "$work"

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
for img in "$work"/[0-9]*.png "$work"/text-*.png; do
  if [ "$(identify -format %w "$img")" -eq 320 ]; then big+=("$img"); else small+=("$img"); fi
done
sheet "$work/big.png" '320x240+6+6' "${big[@]}"
sheet "$work/small.png" '200x64+4+4>' "${small[@]}"
convert "$work/big.png" "$work/small.png" -background '#202028' -gravity west -append +repage "$out"
echo "wrote $out"
