#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Vorlix need.
# Runs apt-get only when something is missing, so repeated calls are cheap.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-ttf2.0-dev libx11-dev
  libcairo2-dev
  fonts-dejavu-core
  libgtest-dev libbenchmark-dev
  xvfb xdotool imagemagick
  valgrind time python3
  # The desktop launcher: SDL 1.2 on SDL 2, and the screen size for its scale.
  libsdl1.2-compat x11-utils
  # Checks of the installed metainfo, desktop entry and man page.
  appstream desktop-file-utils man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Other apt-get runs on the machine may hold the lock for a while.
  $sudo apt-get -o DPkg::Lock::Timeout=600 update
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

# --- 32-bit ARM (armhf) cross build: only with --armhf (scripts/test.sh asks for it,
# scripts/play.sh does not). The armhf compilers, qemu-user, the armhf SDL runtime
# libraries and GoogleTest install beside the native packages. libsdl1.2-dev:armhf is
# left out on purpose: apt would remove the native libsdl1.2-dev and libsdl-ttf2.0-dev
# for it. scripts/build-armhf.sh unpacks the armhf SDL headers into its build tree.
if [ "${1:-}" = "--armhf" ]; then
  armhf_packages=(
    crossbuild-essential-armhf qemu-user
    libsdl1.2debian:armhf libsdl-ttf2.0-0:armhf libx11-dev:armhf libgtest-dev:armhf
  )
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  apt=(apt-get -o DPkg::Lock::Timeout=600)
  armhf_missing=()
  dpkg --print-foreign-architectures | grep -qx armhf || armhf_missing=(arch)
  for p in "${armhf_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
      armhf_missing+=("$p")
  done
  if [ ${#armhf_missing[@]} -gt 0 ]; then
    $sudo dpkg --add-architecture armhf
    $sudo "${apt[@]}" update
    # --no-remove: apt stops rather than take out a native package for an armhf one.
    $sudo "${apt[@]}" install -y --no-install-recommends --no-remove "${armhf_packages[@]}"
    # The native build must still configure with what is installed now.
    root=$(cd "$(dirname "$0")/.." && pwd)
    check=$(mktemp -d)
    trap 'rm -rf "$check"' EXIT
    cmake -S "$root" -B "$check" -DVORLIX_TESTS=ON >/dev/null ||
      { echo "native build no longer configures after the armhf packages"; exit 1; }
  fi
fi
# --- end of the armhf block
