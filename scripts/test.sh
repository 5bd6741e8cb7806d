#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

echo "== build and unit tests"
bash "$root/scripts/build.sh" release
(cd "$root/build/release" && ctest --output-on-failure -j"$(nproc)")
