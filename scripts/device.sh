#!/usr/bin/env bash
# The handheld, emulated whole: the armhf release build booted on Debian's armmp kernel
# under qemu-system-arm, drawn by classic SDL's fbcon driver on a 320x240 16-bit
# framebuffer, its pointer from the kernel's mouse device and its sound through ALSA.
#   scripts/device.sh [--headless] [--icount N] [--watch] [--probe] [--qmp PATH]
#                     [--wav PATH] [--console PATH] [--no-build] [--prepare]
# No argument: the emulated handheld in a window, with sound; the host's mouse plays it.
#   --headless     no window, no host sound (the sound goes to a WAV file, --wav)
#   --icount N     the guest's clock is its instruction count, 2^N ns an instruction
#                  (3: 125 M/s, 2: 250 M/s): guest times repeat whatever the host's load
#   --watch        the game runs under vorlix-watch, which logs every change of the
#                  framebuffer and every input event on the guest's own clock
#   --probe        the image also carries the tick probe (bench/tick_probe.cpp, built in
#                  build/armhf-perf), and init runs its heavy scenario before the game
#   --qmp PATH     QEMU's monitor (QMP) on a UNIX socket, for tests
#   --wav PATH     the sound captured into a WAV file (headless; no comma in PATH)
#   --console PATH the guest's console written to a file instead of this terminal
#   --no-build     use what the last run built
#   --prepare      build only, do not boot
# Everything it makes is under build/: the armhf build in build/armhf-release, and in
# build/device the boot image and vorlix/, the game with its run directory, libraries
# and a start script, ready to copy to an ARM Linux handheld.
# Needs the packages of `scripts/install-deps.sh --device`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/device
host=$out/host
arch_lib=/usr/lib/arm-linux-gnueabihf

headless=0 icount="" watch=0 probe=0 qmp="" wav="" console="" build=1 boot=1
while [ $# -gt 0 ]; do
  case $1 in
    --headless) headless=1 ;;
    --icount) icount=$2; shift ;;
    --watch) watch=1 ;;
    --probe) probe=1 ;;
    --qmp) qmp=$2; shift ;;
    --wav) wav=$2; shift ;;
    --console) console=$2; shift ;;
    --no-build) build=0 ;;
    --prepare) boot=0 ;;
    *) sed -n '5,19p' "$0" >&2; exit 2 ;;
  esac
  shift
done
case $wav in *,*) echo "device.sh: the WAV path may not hold a comma" >&2; exit 2 ;; esac

# The modules the display, the USB pointer and keyboard, and the sound need; their
# dependencies come with them. evdev is vorlix-watch's view of the input events.
modules=(cirrus xhci-pci usbhid hid-generic snd-usb-audio evdev)

# The kernel package and busybox, downloaded and unpacked here: the kernel's version
# moves with security updates, so it is looked up from the meta-package each time.
fetch_packages() {
  local kpkg
  kpkg=$(apt-cache depends linux-image-armmp:armhf |
         sed -n 's/^ *Depends: \(linux-image-[0-9].*-armmp\)\(:armhf\)\?$/\1/p' | head -n1)
  [ -n "$kpkg" ] || { echo "device.sh: no kernel behind linux-image-armmp:armhf" >&2; exit 1; }
  kver=${kpkg#linux-image-}
  if [ ! -f "$host/kernel/boot/vmlinuz-$kver" ]; then
    rm -rf "$host/debs" "$host/kernel"
    mkdir -p "$host/debs"
    # apt's download user cannot write into a root-owned build tree.
    (cd "$host/debs" && apt-get -o APT::Sandbox::User=root download "$kpkg:armhf" >/dev/null)
    dpkg-deb -x "$host"/debs/linux-image-*.deb "$host/kernel"
    depmod -b "$host/kernel" "$kver"
  fi
  if [ ! -x "$host/busybox/bin/busybox" ]; then
    rm -rf "$host/busybox" "$host"/debs/busybox-static_*.deb
    mkdir -p "$host/debs"
    (cd "$host/debs" && apt-get -o APT::Sandbox::User=root download busybox-static:armhf >/dev/null)
    dpkg-deb -x "$host"/debs/busybox-static_*.deb "$host/busybox"
  fi
}

# Where the loader would find library NAME for an object with RUNPATH dirs RUN.
find_library() {
  local name=$1 dir
  shift
  for dir in "$@" /lib/arm-linux-gnueabihf "$arch_lib"; do
    [ -e "$dir/$name" ] && { echo "$dir/$name"; return; }
  done
  echo "device.sh: no armhf $name" >&2
  exit 1
}

# Copies the NEEDED closure of the given objects into DEST.
copy_closure() {
  local dest=$1 object name runpath
  shift
  local queue=("$@")
  declare -A seen=()
  while [ ${#queue[@]} -gt 0 ]; do
    object=${queue[0]}
    queue=("${queue[@]:1}")
    runpath=$(readelf -d "$object" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p' | tr ':' ' ')
    for name in $(readelf -d "$object" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      [ -z "${seen[$name]:-}" ] || continue
      seen[$name]=1
      local path
      # shellcheck disable=SC2086
      path=$(find_library "$name" $runpath)
      cp -L "$path" "$dest/$name"
      queue+=("$path")
    done
  done
}

build_folder() {
  local game=$out/vorlix
  rm -rf "$game"
  mkdir -p "$game/lib" "$game/share"
  cp -r "$root/build/armhf-release/run/." "$game/"
  arm-linux-gnueabihf-strip "$game/vorlix"
  copy_closure "$game/lib" "$game/vorlix"
  # The game's own loader, so that the folder does not depend on the handheld's C
  # library; SDL's ALSA sound and its configuration.
  cp -L /lib/ld-linux-armhf.so.3 "$game/lib/"
  cp -r /usr/share/alsa "$game/share/"
  cat > "$game/vorlix.sh" <<'EOF'
#!/bin/sh
# Starts Vorlix on an ARM Linux handheld's framebuffer, with the libraries it came with.
here=$(cd "$(dirname "$0")" && pwd)
cd "$here" || exit 1
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-fbcon}
export SDL_FBDEV=${SDL_FBDEV:-/dev/fb0}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-alsa}
export SDL_MOUSEDEV=${SDL_MOUSEDEV:-/dev/input/mice}
export SDL_MOUSEDRV=${SDL_MOUSEDRV:-PS2}
# The handheld's own ALSA configuration when it has one, else the one carried here.
if [ ! -f /usr/share/alsa/alsa.conf ]; then
  export ALSA_CONFIG_DIR="$here/share/alsa"
  export ALSA_CONFIG_PATH="$here/share/alsa/alsa.conf"
fi
exec "$here/lib/ld-linux-armhf.so.3" --library-path "$here/lib" "$here/vorlix" "$@"
EOF
  chmod +x "$game/vorlix.sh"
}

build_watch() {
  arm-linux-gnueabihf-gcc -O2 -Wall -Wextra -static -o "$out/vorlix-watch" \
    "$root/tools/device/vorlix_watch.c"
}

build_image() {
  local image=$out/image kdir=$host/kernel/lib/modules/$kver
  rm -rf "$image"
  mkdir -p "$image"/{bin,sbin,usr/bin,usr/sbin,usr/share,dev,proc,sys,tmp,lib/modules/$kver}
  cp "$host/busybox/bin/busybox" "$image/bin/"
  # The modules and their dependencies, by modules.dep.
  local want=() m dep
  for m in "${modules[@]}"; do
    want+=("$(modprobe -d "$host/kernel" -S "$kver" --show-depends "$m" |
              awk '$1 == "insmod" {print $2}')")
  done
  for m in ${want[*]}; do
    dep=${m#"$host/kernel/lib/modules/$kver/"}
    mkdir -p "$image/lib/modules/$kver/$(dirname "$dep")"
    cp "$m" "$image/lib/modules/$kver/$dep"
  done
  cp "$kdir"/modules.{order,builtin,builtin.modinfo} "$image/lib/modules/$kver/"
  depmod -b "$image" "$kver"
  cp -r "$out/vorlix" "$image/vorlix"
  cp -r /usr/share/alsa "$image/usr/share/"
  cp "$out/vorlix-watch" "$image/bin/"
  if [ $probe = 1 ]; then
    # The probe finds the run directory where its build left it.
    cp "$root/build/armhf-perf/bench/vorlix_tick_probe" "$image/bin/"
    mkdir -p "$image$root/build/armhf-perf"
    ln -s /vorlix "$image$root/build/armhf-perf/run"
  fi
  cp "$root/tools/device/init.sh" "$image/init"
  # ALSA's dmix, the USB card's default device, wants its group to exist.
  mkdir -p "$image/etc"
  printf 'root:x:0:0:root:/:/bin/sh\n' > "$image/etc/passwd"
  printf 'root:x:0:\naudio:x:29:\n' > "$image/etc/group"
  chmod +x "$image/init"
  (cd "$image" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) | gzip -1 > "$out/initrd.gz"
  cp "$host/kernel/boot/vmlinuz-$kver" "$out/vmlinuz"
}

fetch_packages
if [ $build = 1 ]; then
  bash "$root/scripts/build-cross.sh" armhf armhf-release >/dev/null
  build_folder
  build_watch
  if [ $probe = 1 ]; then
    bash "$root/scripts/build-cross.sh" armhf armhf-perf >/dev/null
  fi
  build_image
fi
[ $boot = 1 ] || exit 0
[ -f "$out/initrd.gz" ] || { echo "device.sh: nothing built yet" >&2; exit 1; }

# The 320x240 mode needs the M (CVT) flag; the kernel's mouse device reports the
# display's coordinates.
append="console=ttyAMA0 video=VGA-1:320x240M-16 mousedev.xres=320 mousedev.yres=240"
append="$append vt.global_cursor_default=0 logo.nologo quiet vorlix.watch=$watch vorlix.probe=$probe"
args=(-M virt,highmem=off -cpu cortex-a15 -m 512 -no-reboot
      -kernel "$out/vmlinuz" -initrd "$out/initrd.gz" -append "$append"
      # No VGA BIOS on ARM: the guest's init sets the card up itself.
      -device cirrus-vga,romfile= -device qemu-xhci -device usb-tablet -device usb-kbd
      -device usb-audio,audiodev=snd0 -nic none)
if [ -n "$icount" ]; then args+=(-icount "shift=$icount,sleep=on"); fi
if [ $headless = 1 ]; then
  args+=(-display none)
  if [ -n "$wav" ]; then args+=(-audiodev "wav,id=snd0,path=$wav")
  else args+=(-audiodev none,id=snd0); fi
else
  # The desktop's sound server when there is one, else ALSA.
  sound=alsa
  [ -z "${PULSE_SERVER:-}" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] || sound=pa
  args+=(-display gtk,zoom-to-fit=on -audiodev "${VORLIX_AUDIODEV:-$sound},id=snd0")
fi
[ -z "$qmp" ] || args+=(-qmp "unix:$qmp,server=on,wait=off")
if [ -n "$console" ]; then args+=(-serial "file:$console" -monitor none)
else args+=(-serial mon:stdio); fi
exec qemu-system-arm "${args[@]}"
