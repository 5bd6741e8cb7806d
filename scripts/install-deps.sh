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
