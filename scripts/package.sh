#!/usr/bin/env bash
# Builds the Debian package: installs what building it needs, then runs
# dpkg-buildpackage on a copy of the source in build/deb/, where the packages land
# (vorlix_<version>_<arch>.deb and its -dbgsym), so neither the source tree nor the
# directory above it gains a file.
#   scripts/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" --package

out=$root/build/deb
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
src=$out/vorlix-$version
rm -rf "$out"
mkdir -p "$src"
# The tree as it stands, edits included, without build trees and git's own files.
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$src" -xf -
# debhelper gives the build an empty home: ccache's folder is named, so that the package
# build shares the cache every other build uses.
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
fi
(cd "$src" && dpkg-buildpackage -us -uc -b -J"$(nproc)")
rm -rf "$src"
ls "$out"
