#!/usr/bin/env bash
# Builds Vorlix, plays it in a virtual X server and saves each screen as the 320x240
# display shows it into docs/screens/*.png.
# Usage: scripts/screenshots.sh [build name, default release]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:-release}
bash "$root/scripts/install-deps.sh" --test
bash "$root/scripts/build.sh" "$name"
# The harness reads the places the build wrote.
PYTHONPATH=$root/tests/pylib VORLIX_PLACES=$root/build/$name/places.json exec /usr/bin/python3 -B "$root/scripts/screenshots.py" \
  "$root/build/$name/run" "$root/docs/screens"
