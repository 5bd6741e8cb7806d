#!/usr/bin/env bash
# Installs what is missing, builds, and plays Vorlix in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" play -DVORLIX_TESTS=OFF -DVORLIX_BENCH=OFF
cd "$root/build/play/run"
exec ./vorlix
