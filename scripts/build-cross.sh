#!/usr/bin/env bash
# Cross-builds Vorlix and its unit tests for ARM into build/<name> (default build/<arch>);
# the programs run here under qemu-user (see cmake/cross-toolchain.cmake).
# Usage: scripts/build-cross.sh armhf|arm64 [name] [extra cmake arguments...]
#   armhf  32-bit ARM, classic SDL 1.2: needs the packages of `scripts/install-deps.sh --armhf`
#   arm64  64-bit ARM, sdl12-compat on SDL 2: needs those of `scripts/install-deps.sh --arm64`
# What the trees of one architecture share, in build/<arch>-host:
#   sysroot  armhf: the SDL and SDL_ttf headers, unpacked from their -dev packages
#            (installing those would remove the native ones), the libraries being the
#            installed armhf runtime ones;
#            arm64: the same headers (sdl12-compat's) and every runtime library the
#            game and its tests load, SDL 2, classic SDL 1.2 and the C library included,
#            unpacked too: nothing arm64 is installed on this machine but the compilers
#            and GoogleTest
# and build/cross-tools, a native asset generator: the pictures and sounds are drawn on
# the build machine, byte for byte what a native build draws.
# The configure step alone, once the sysroot is there:
#   cmake -S . -B build/NAME -DCMAKE_TOOLCHAIN_FILE=cmake/cross-toolchain.cmake
#     -DVORLIX_CROSS_ARCH=ARCH -DVORLIX_CROSS_SYSROOT=build/ARCH-host/sysroot
#     -DVORLIX_ASSET_GENERATOR=build/cross-tools/tools/vorlix_make_assets
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
case $arch in
  armhf|arm64) shift ;;
  *) echo "usage: $0 armhf|arm64 [name] [cmake arguments...]" >&2; exit 2 ;;
esac
name=$arch
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then name=$1; shift; fi
out=$root/build/$name
host=$root/build/$arch-host
tools=$root/build/cross-tools
jobs=$(nproc)
mkdir -p "$host"

# Downloads the named packages (name:arch=version) into $host/debs and unpacks them.
unpack() {
  # apt's download user cannot write into a root-owned build tree: no sandbox wanted here.
  (cd "$host/debs" && apt-get -o APT::Sandbox::User=root download "$@" >/dev/null)
  for deb in "$host"/debs/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
}

sysroot=$host/sysroot
if [ ! -f "$sysroot/.complete" ]; then
  rm -rf "$host/debs" "$sysroot"
  mkdir -p "$host/debs" "$sysroot"
  if [ "$arch" = armhf ]; then
    # The headers of the very versions whose armhf runtime libraries are installed.
    sdl=$(dpkg-query -W -f='${Version}' libsdl1.2debian:armhf)
    ttf=$(dpkg-query -W -f='${Version}' libsdl-ttf2.0-0:armhf)
    unpack "libsdl1.2-dev:armhf=$sdl" "libsdl-ttf2.0-dev:armhf=$ttf"
  else
    # The runtime closure as apt would install it on an arm64 system, from a simulated
    # install (nothing is installed). Classic SDL 1.2 comes with it (SDL_ttf's package
    # asks for it): the game links sdl12-compat's, in its own folder, and the unit tests
    # run on classic SDL's (see cmake/cross-toolchain.cmake).
    mapfile -t runtime < <(apt-get -s install --no-install-recommends \
        libsdl1.2-compat:arm64 libsdl-ttf2.0-0:arm64 libsdl2-2.0-0:arm64 \
        libsdl1.2debian:arm64 libstdc++6:arm64 libc6:arm64 2>/dev/null |
      sed -n 's/^Inst \([^ ]*:arm64\) \(\[[^]]*\] \)\?(\([^ ]*\) .*/\1=\3/p')
    [ ${#runtime[@]} -gt 0 ] || { echo "build-cross.sh: no arm64 packages from apt" >&2; exit 1; }
    compat=$(printf '%s\n' "${runtime[@]}" | sed -n 's/^libsdl1\.2-compat:arm64=//p')
    ttf=$(printf '%s\n' "${runtime[@]}" | sed -n 's/^libsdl-ttf2\.0-0:arm64=//p')
    [ -n "$compat" ] && [ -n "$ttf" ] ||
      { echo "build-cross.sh: apt lists no arm64 sdl12-compat or SDL_ttf" >&2; exit 1; }
    unpack "${runtime[@]}" "libsdl1.2-compat-dev:arm64=$compat" "libsdl-ttf2.0-dev:arm64=$ttf"
  fi
  touch "$sysroot/.complete"
fi

cmake -S "$root" -B "$tools" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLIX_TESTS=OFF -DVORLIX_BENCH=OFF >/dev/null
cmake --build "$tools" -j"$jobs" --target vorlix_make_assets

cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/cross-toolchain.cmake" \
  -DVORLIX_CROSS_ARCH="$arch" -DVORLIX_CROSS_SYSROOT="$sysroot" \
  -DVORLIX_ASSET_GENERATOR="$tools/tools/vorlix_make_assets" \
  -DVORLIX_BENCH=OFF "$@" >/dev/null
cmake --build "$out" -j"$jobs"
