#!/usr/bin/env bash
# The device-time figures of docs/PERFORMANCE.md ("Device time"): the emulated handheld
# (scripts/device.sh) booted headless with vorlix-watch at -icount shift 3 (125 M
# instructions/s) and shift 2 (250 M/s), a short game played through QEMU's monitor, the
# figures read off the guest's own clock; the tick probe's heavy scenario runs in the
# guest before the game. With --handheld today, the arm64 handheld at shift 1 (500 M/s),
# its display watched through the DRM card; VORLIX_GUEST_ENV (NAME=value words) reaches
# the game's environment, e.g. GALLIUM_DRIVER=softpipe or LP_NUM_THREADS=1, and
# vorlix.warm=1 measures a start that finds Mesa's shader cache filled by one before it.
#   scripts/device-figures.sh [--handheld classic|today] [SHIFT...]
# Needs the packages of `scripts/install-deps.sh --device`. One emulator at a time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
handheld=classic
if [ "${1:-}" = --handheld ]; then handheld=$2; shift 2; fi
args=(--handheld "$handheld")
if [ "$handheld" = classic ]; then
  bash "$root/scripts/device.sh" --prepare --probe
  set -- "${@:-3 2}"
else
  bash "$root/scripts/device.sh" --handheld "$handheld" --prepare
fi
for shift in "$@"; do
  for n in $shift; do args+=(--icount "$n"); done
done
# The screen models read the canvas places from the native build's places.json, written
# by a small program built from the game's headers (the same on both architectures).
bash "$root/scripts/build.sh" --target vorlix_places release >/dev/null
# Debian's own Python, which has python3-numpy, -pil and -xlib, whatever python3 comes
# first on PATH.
PYTHONPATH="$root/tests/pylib" VORLIX_PLACES="$root/build/release/places.json" exec /usr/bin/python3 -B \
  "$root/tests/device/figures.py" "${args[@]}"
