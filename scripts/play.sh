#!/usr/bin/env bash
# Installs what is missing, builds, and plays Vorlix in a window through the launcher it
# installs: on sdl12-compat enlarged to fit the screen (VORLIX_SCALE=N chooses), on
# classic SDL at 320x240.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Said before anything is built; the launcher says the same (a Wayland-only session is
# left to it: whether it can draw there depends on the SDL it finds).
if [ -z "${SDL_VIDEODRIVER-}" ] && [ -z "${DISPLAY-}" ] && [ -z "${WAYLAND_DISPLAY-}" ] &&
   [ ! -e /dev/fb0 ]; then
  echo "vorlix: no display found (no X or Wayland session, no framebuffer console); SDL_VIDEODRIVER chooses one" >&2
  exit 1
fi
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" play
cmake --install "$root/build/play" --prefix "$root/build/play/installed" >/dev/null
exec "$root/build/play/installed/games/vorlix"
