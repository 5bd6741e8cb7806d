#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the layout a desktop expects,
# then starts the installed launcher from elsewhere and sees it find its data.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

for f in games/vorlix lib/games/vorlix/vorlix share/applications/vorlix.desktop \
         share/icons/hicolor/64x64/apps/vorlix.png \
         share/games/vorlix/graphics/backround_intro.bmp \
         share/games/vorlix/graphics/fonts/arialbd.ttf \
         share/games/vorlix/sounds/sound_roundstart.wav; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/games/vorlix" ] || { echo "launcher is not executable"; exit 1; }
grep -q '^Exec=vorlix$' "$prefix/share/applications/vorlix.desktop"

# The launcher must change into the data directory before starting the game: a shim
# program in place of the game reports where it was started.
mv "$prefix/lib/games/vorlix/vorlix" "$prefix/lib/games/vorlix/vorlix.real"
printf '#!/bin/sh\npwd\n' > "$prefix/lib/games/vorlix/vorlix"
chmod +x "$prefix/lib/games/vorlix/vorlix"
started_in=$(cd / && "$prefix/games/vorlix")
[ "$started_in" = "$(cd "$prefix/share/games/vorlix" && pwd -P)" ] || {
  echo "launcher started the game in $started_in"; exit 1; }
echo "install layout ok"
