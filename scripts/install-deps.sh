#!/usr/bin/env bash
# Installs the Debian packages that Vorlix needs.
#   scripts/install-deps.sh [--test] [--package] [--armhf] [--arm64] [--device]
# Alone: what building and playing need (scripts/play.sh). --test adds the test tools,
# --package what building the Debian package needs (scripts/package.sh), --armhf the
# 32-bit ARM cross build of the unit tests (with the test tools), --device the emulated
# handheld (scripts/device.sh, with the armhf build), --arm64 the 64-bit ARM cross build
# of today's handhelds (its unit tests, and the PortMaster port of scripts/port.sh);
# scripts/test.sh asks for all of them at once. Runs apt-get only
# when something is missing, so repeated calls are cheap; when it does, one update, then
# one install.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-ttf2.0-dev libx11-dev
  libcairo2-dev
  # The labels drawn into the pictures (DejaVu), and the game's own text font (Monoid).
  fonts-dejavu-core fonts-monoid-loose
  # The desktop launcher: SDL 1.2 on SDL 2, and xdpyinfo to see the display answer and
  # measure the screen for the scale.
  libsdl1.2-compat x11-utils
)
test_packages=(
  libgtest-dev libbenchmark-dev
  xvfb xdotool imagemagick
  valgrind time python3
  # The end-to-end harness: it reads the window over X, the pictures, and compares them.
  python3-xlib python3-pil python3-numpy
  # A window to put over the game's in the launcher's end-to-end test (xlogo).
  x11-apps
  # Checks of the installed metainfo, desktop entry, man page and Debian package.
  appstream desktop-file-utils man-db lintian
  # The fuzz targets: clang with libFuzzer and the sanitizer runtimes (scripts/fuzz.sh),
  # and llvm-symbolizer for their reports' stack traces.
  clang libclang-rt-14-dev llvm
)
# dpkg-buildpackage itself comes with build-essential (dpkg-dev).
package_packages=(debhelper)
armhf_packages=(crossbuild-essential-armhf qemu-user xz-utils
                libsdl1.2debian:armhf libsdl-ttf2.0-0:armhf libgtest-dev:armhf)
# Only the compilers, qemu-user and GoogleTest are installed for arm64: installing the
# arm64 SDL 2 would upgrade native packages (Mesa, expat) to match versions and pull in
# classic SDL 1.2 for SDL_ttf. scripts/build-cross.sh arm64 unpacks SDL, sdl12-compat,
# SDL_ttf and their runtime closure into a sysroot under build/ instead. zip packs the port,
# readelf (binutils) reads its libraries, pytest runs its checks (tests/port).
arm64_packages=(crossbuild-essential-arm64 qemu-user libgtest-dev:arm64 zip binutils
                python3-pytest python3-pil python3-numpy xvfb xdotool imagemagick)
# The emulated handheld: the whole-system emulator (its window and host sound come with
# qemu-system-gui), depmod and cpio for the boot image, and ALSA's armhf library with its
# configuration files for the game's sound on the guest; numpy compares the captured
# sound with the clips. The armhf kernel and busybox are
# not installed: scripts/device.sh downloads and unpacks them under build/ (installed,
# busybox-static:armhf would put an ARM /bin/busybox on this machine).
device_packages=(qemu-system-arm qemu-system-gui kmod cpio libasound2:armhf libasound2-data
                 python3-numpy
                 # Today's handheld (with the arm64 port): its port unpacked into the
                 # image, the test's time limits. Its kernel and stand-in firmware are
                 # arm64 packages that device.sh downloads, never installs.
                 unzip python3-pytest-timeout)

# The armhf compilers, qemu-user, the armhf SDL runtime libraries and GoogleTest install
# beside the native packages. libsdl1.2-dev:armhf is left out on purpose: apt would remove
# the native libsdl1.2-dev and libsdl-ttf2.0-dev for it. scripts/build-cross.sh unpacks
# the armhf SDL headers into its build tree instead. xz-utils unpacks QEMU's source
# package, whose plugin header scripts/perf-arm.sh builds its counting plugin against.
armhf=0
arm64=0
for option in "$@"; do
  case $option in
    --test) packages+=("${test_packages[@]}") ;;
    --package) packages+=("${package_packages[@]}") ;;
    --armhf) armhf=1
      packages+=("${test_packages[@]}" "${armhf_packages[@]}") ;;
    --arm64) arm64=1
      packages+=("${test_packages[@]}" "${arm64_packages[@]}") ;;
    --device) armhf=1 arm64=1
      packages+=("${test_packages[@]}" "${armhf_packages[@]}" "${arm64_packages[@]}"
                 "${device_packages[@]}") ;;
    *) echo "usage: $0 [--test] [--package] [--armhf] [--arm64] [--device]" >&2; exit 2 ;;
  esac
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# scripts/build-cross.sh finds the arm64 sysroot's packages through apt: the
# architecture must be known to it even when nothing is to be installed.
new_arch=0
if [ $arm64 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
  new_arch=1
fi
[ ${#missing[@]} -gt 0 ] || [ $new_arch -eq 1 ] || exit 0

export DEBIAN_FRONTEND=noninteractive
# Other apt-get runs on the machine may hold the lock for a while.
apt=(apt-get -o DPkg::Lock::Timeout=600)
if [ $armhf -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
  $sudo dpkg --add-architecture armhf
fi
$sudo "${apt[@]}" update
[ ${#missing[@]} -gt 0 ] || exit 0
# --no-remove: apt stops rather than take out a native package for a foreign one.
$sudo "${apt[@]}" install -y --no-install-recommends --no-remove "${missing[@]}"

if [ $armhf -eq 1 ] || [ $arm64 -eq 1 ]; then
  # The native build must still configure with what is installed now.
  root=$(cd "$(dirname "$0")/.." && pwd)
  check=$(mktemp -d)
  trap 'rm -rf "$check"' EXIT
  cmake -S "$root" -B "$check" -DVORLIX_TESTS=ON >/dev/null ||
    { echo "native build no longer configures after the ARM packages" >&2; exit 1; }
fi
