#!/usr/bin/env bash
# Cross-builds Vorlix and its unit tests for 32-bit ARM (armhf) into build/<name>
# (default build/armhf); the programs run here under qemu-user (see
# cmake/armhf-toolchain.cmake).
# Usage: scripts/build-armhf.sh [name] [extra cmake arguments...]
# Needs the packages of `scripts/install-deps.sh --armhf`. Shared by every armhf tree,
# in build/armhf-host:
#   sysroot  the armhf SDL and SDL_ttf headers, unpacked from their -dev packages
#            (installing those would remove the native ones)
#   tools    a native asset generator: the pictures and sounds are drawn on the build
#            machine, byte for byte what a native build draws
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=armhf
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then name=$1; shift; fi
out=$root/build/$name
host=$root/build/armhf-host
jobs=$(nproc)
mkdir -p "$host"

sysroot=$host/sysroot
if [ ! -f "$sysroot/usr/include/SDL/SDL_ttf.h" ]; then
  debs=$host/debs
  rm -rf "$debs" "$sysroot"
  mkdir -p "$debs" "$sysroot"
  # The headers of the very versions whose armhf runtime libraries are installed.
  sdl=$(dpkg-query -W -f='${Version}' libsdl1.2debian:armhf)
  ttf=$(dpkg-query -W -f='${Version}' libsdl-ttf2.0-0:armhf)
  # apt's download user cannot write into a root-owned build tree: no sandbox wanted here.
  (cd "$debs" && apt-get -o APT::Sandbox::User=root download \
     "libsdl1.2-dev:armhf=$sdl" "libsdl-ttf2.0-dev:armhf=$ttf")
  for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
fi

cmake -S "$root" -B "$host/tools" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLIX_TESTS=OFF -DVORLIX_BENCH=OFF >/dev/null
cmake --build "$host/tools" -j"$jobs" --target vorlix_make_assets

cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/armhf-toolchain.cmake" \
  -DVORLIX_SDL_SYSROOT="$sysroot" \
  -DVORLIX_ASSET_GENERATOR="$host/tools/tools/vorlix_make_assets" \
  -DVORLIX_BENCH=OFF "$@" >/dev/null
cmake --build "$out" -j"$jobs"
