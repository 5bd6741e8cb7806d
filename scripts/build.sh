#!/usr/bin/env bash
# Configures and builds one of the configurations named in CMakePresets.json into
# build/<preset> (default release), extra cmake arguments added to its configuration.
#   scripts/build.sh [--target TARGET]... [preset] [extra cmake arguments...]
# The trees that take their assets from the host tree (VORLIX_HOST_TOOLS) get it built
# first: the asset generator compiled and the assets drawn once for all of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=()
while [ "${1:-}" = --target ]; do
  targets+=(--target "$2")
  shift 2
done
preset=${1:-release}
shift || true
jobs=$(nproc)
cd "$root"
case $preset in
  host | play | package) ;;
  *) cmake --preset host >/dev/null
     cmake --build --preset host -j"$jobs" ;;
esac
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" -j"$jobs" "${targets[@]}"
