#!/usr/bin/env bash
# Packs Vorlix as a PortMaster port for today's 64-bit ARM handhelds:
#   build/port/vorlix/     the port as PortMaster's repository holds it: port.json,
#                          README.md, gameinfo.xml, screenshot.png, Vorlix.sh and the game
#                          folder vorlix/ (game, pictures, sounds, font, libs.aarch64/,
#                          licenses/, the gptokeyb mappings)
#   build/port/vorlix.zip  the zip a player puts into PortMaster's autoinstall folder:
#                          Vorlix.sh and vorlix/, the port's metadata moved into vorlix/ as
#                          PortMaster's release zips have it
# Usage: scripts/port.sh [name]   the arm64 tree to take the game from, build/<name>
#        (default arm64-release); it is built first (scripts/build-cross.sh arm64).
# The port's own files are in packaging/port/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:-arm64-release}
tree=$root/build/$name
sysroot=$root/build/arm64-host/sysroot
src=$root/packaging/port
out=$root/build/port
port=$out/vorlix
game=$port/vorlix

if [ "$name" = arm64-release ]; then
  bash "$root/scripts/build-cross.sh" arm64 "$name" -DVORLIX_TESTS=OFF >/dev/null
else
  bash "$root/scripts/build-cross.sh" arm64 "$name" >/dev/null
fi

rm -rf "$out"
mkdir -p "$game/libs.aarch64" "$game/licenses"

# The game, its pictures, sounds and font: the run directory as the build left it.
cp -r "$tree/run/graphics" "$tree/run/sounds" "$game/"
aarch64-linux-gnu-strip -o "$game/vorlix" "$tree/run/vorlix"
# Only what a firmware lacks: SDL 1.2 (sdl12-compat, on the firmware's SDL 2) and SDL_ttf,
# each under its SONAME. Not SDL 2, GL, drm, glibc or anything else of the firmware's.
libdir=$sysroot/usr/lib/aarch64-linux-gnu
cp -L "$libdir/sdl12-compat/libSDL-1.2.so.0" "$game/libs.aarch64/"
cp -L "$libdir/libSDL_ttf-2.0.so.0" "$game/libs.aarch64/"
aarch64-linux-gnu-strip --strip-unneeded "$game"/libs.aarch64/*.so.0
cp "$src/vorlix.stick.gptk" "$src/vorlix.dpad.gptk" "$game/"

cp "$root/LICENSE" "$game/licenses/LICENSE.vorlix"
cp "$sysroot/usr/share/doc/libsdl1.2-compat/copyright" "$game/licenses/LICENSE.sdl12-compat"
cp "$sysroot/usr/share/doc/libsdl-ttf2.0-0/copyright" "$game/licenses/LICENSE.SDL_ttf"
cp /usr/share/doc/fonts-monoid-loose/copyright "$game/licenses/LICENSE.monoid"

# The oldest C library the port runs on: the highest GLIBC_2.x version that the game or a
# bundled library asks for.
min_glibc=$(for f in "$game/vorlix" "$game"/libs.aarch64/*; do readelf -V --wide "$f"; done |
  grep -o 'Name: GLIBC_2\.[0-9.]*' | sed 's/^Name: GLIBC_//' | sort -V | tail -n1)
[ -n "$min_glibc" ] || { echo "port.sh: no GLIBC version need found" >&2; exit 1; }
sed "s/@MIN_GLIBC@/$min_glibc/" "$src/port.json" > "$port/port.json"
sed "s/@MIN_GLIBC@/$min_glibc/g" "$src/README.md" > "$port/README.md"
cp "$src/gameinfo.xml" "$port/"
install -m 755 "$src/Vorlix.sh" "$port/Vorlix.sh"

# The screenshot: the dealt board as the game shows it at 640x480, twice its display
# with nearest scaling, as on a device.
/usr/bin/python3 - "$root/docs/screens/5-board.png" "$port/screenshot.png" <<'EOF'
import sys
from PIL import Image
board = Image.open(sys.argv[1]).convert("RGB")
assert board.size == (320, 240), board.size
board.resize((640, 480), Image.NEAREST).save(sys.argv[2], optimize=True)
EOF

# The installable zip, laid out as PortMaster's release zips are.
stage=$out/zip
mkdir -p "$stage"
cp -a "$port/Vorlix.sh" "$port/vorlix" "$stage/"
cp "$port/port.json" "$port/gameinfo.xml" "$port/screenshot.png" "$stage/vorlix/"
cp "$port/README.md" "$stage/vorlix/vorlix.md"
(cd "$stage" && zip -qrX "$out/vorlix.zip" Vorlix.sh vorlix)
rm -rf "$stage"
echo "port: $port and $out/vorlix.zip (min_glibc $min_glibc)"
