#!/usr/bin/env bash
# Installs what is missing, builds, and plays Vorlix in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" release -DVORLIX_TESTS=OFF
cd "$root/build/release/run"
exec ./vorlix
