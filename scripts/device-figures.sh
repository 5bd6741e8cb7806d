#!/usr/bin/env bash
# The device-time figures of docs/PERFORMANCE.md ("Device time"): the emulated handheld
# (scripts/device.sh) booted headless with vorlix-watch at -icount shift 3 (125 M
# instructions/s) and shift 2 (250 M/s), a short game played through QEMU's monitor, the
# figures read off the guest's own clock; the tick probe's heavy scenario runs in the
# guest before the game.
#   scripts/device-figures.sh [SHIFT...]
# Needs the packages of `scripts/install-deps.sh --device`. One emulator at a time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/device.sh" --prepare --probe
args=()
for shift in "${@:-3 2}"; do
  for n in $shift; do args+=(--icount "$n"); done
done
# The screen models read the canvas places from the native build's places.json, written
# by a small program built from the game's headers (the same on both architectures).
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLIX_TESTS=ON >/dev/null
cmake --build "$root/build/release" --target vorlix_places >/dev/null
# Debian's own Python, which has python3-numpy, -pil and -xlib, whatever python3 comes
# first on PATH.
PYTHONPATH="$root/tests/pylib" VORLIX_PLACES="$root/build/release/places.json" exec /usr/bin/python3 -B \
  "$root/tests/device/figures.py" "${args[@]}"
