#!/usr/bin/env bash
# The handhelds, emulated whole from Debian's packages: a kernel, busybox, the game and
# what it needs in a boot image, booted under QEMU with a display, a USB pointer, keys
# and sound. Two machines:
#   classic  the 32-bit handheld the game was designed for: the armhf build on Debian's
#            armmp kernel under qemu-system-arm, classic SDL 1.2's fbcon driver on a
#            320x240 16-bit framebuffer, the kernel's mouse device, ALSA
#   today    a 64-bit handheld as sold today: Debian's arm64 kernel under
#            qemu-system-aarch64 on four Cortex-A53 cores, a 640x480 KMS/DRM display,
#            a stand-in firmware (Debian's arm64 SDL 2 on KMSDRM, Mesa's kms_swrast,
#            ALSA, bash and a PortMaster control folder) and the PortMaster port
#            (build/port/vorlix.zip), started from the Ports folder by Vorlix.sh
# Run with --help for the options. Everything it makes is under build/ (build/device for
# classic, build/device-today for today); the Debian packages it downloads are kept in
# /var/cache/vorlix (or build/deb-cache when that is not writable), so that a clean
# clone does not fetch them again. Needs the packages of `scripts/install-deps.sh --device`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'EOF'
usage: scripts/device.sh [--handheld classic|today] [--headless] [--icount N]
                         [--skip-idle] [--watch]
                         [--probe] [--qmp PATH] [--wav PATH] [--console PATH]
                         [--game PATH] [--out DIR] [--no-build] [--prepare]
No argument: the classic handheld in a window, with sound; the host's mouse plays it.
  --handheld M   classic (the default) or today (see the top of this script)
  --headless     no window, no host sound (the sound goes to a WAV file, --wav)
  --icount N     the guest's clock is its instruction count, 2^N ns an instruction
                 (3: 125 M/s, 2: 250 M/s, 1: 500 M/s): guest times repeat whatever the
                 host's load
  --skip-idle    with --icount: the idle guest's clock jumps to its next timer instead
                 of following the host's (for tests: nothing of the host's reaches the
                 guest; a window would run too fast to play)
  --watch        the game runs under vorlix-watch, which logs every change of the
                 framebuffer and every input event on the guest's own clock
  --probe        classic: the image also carries the tick probe (build/armhf-perf), and
                 init runs its heavy scenario before the game
  --qmp PATH     QEMU's monitor (QMP) on a UNIX socket, for tests
  --wav PATH     the sound captured into a WAV file (headless; no comma in PATH)
  --console PATH the guest's console written to a file instead of this terminal
  --game PATH    put this in the image instead of building the game: classic, a run
                 directory (build/armhf-release/run); today, a port zip
  --out DIR      where the image goes (default build/device, build/device-today)
  --no-build     boot what the last --prepare made
  --prepare      build only, do not boot
  --help         this text
EOF
}

die() { echo "device.sh: $*" >&2; exit 1; }

handheld=classic headless=0 icount="" skip_idle=0 watch=0 probe=0 qmp="" wav="" console=""
game="" out="" build=1 boot=1
while [ $# -gt 0 ]; do
  case $1 in
    --handheld|--icount|--qmp|--wav|--console|--game|--out)
      [ $# -ge 2 ] || { echo "device.sh: $1 needs a value" >&2; usage >&2; exit 2; } ;;
  esac
  case $1 in
    --handheld) handheld=$2; shift ;;
    --headless) headless=1 ;;
    --icount) icount=$2; shift ;;
    --skip-idle) skip_idle=1 ;;
    --watch) watch=1 ;;
    --probe) probe=1 ;;
    --qmp) qmp=$2; shift ;;
    --wav) wav=$2; shift ;;
    --console) console=$2; shift ;;
    --game) game=$2; shift ;;
    --out) out=$2; shift ;;
    --no-build) build=0 ;;
    --prepare) boot=0 ;;
    --help) usage; exit 0 ;;
    *) echo "device.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done
case $wav in *,*) echo "device.sh: the WAV path may not hold a comma" >&2; exit 2 ;; esac
case $handheld in
  classic) out=${out:-$root/build/device} ;;
  today) out=${out:-$root/build/device-today}
    [ $probe = 0 ] || { echo "device.sh: --probe is for the classic handheld" >&2; exit 2; } ;;
  *) echo "device.sh: no handheld called $handheld" >&2; usage >&2; exit 2 ;;
esac
[ -z "$game" ] || game=$(realpath "$game")
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The modules the display, the USB pointer and keyboard, and the sound need (their
# dependencies come with them); evdev is vorlix-watch's view of the input events, and
# SDL 2's. The image carries the list for its init.
if [ $handheld = classic ]; then
  deb_arch=armhf triplet=arm-linux-gnueabihf kernel_meta=linux-image-armmp
  modules=(cirrus xhci-pci usbhid hid-generic snd-usb-audio evdev)
else
  deb_arch=arm64 triplet=aarch64-linux-gnu kernel_meta=linux-image-arm64
  modules=(virtio_pci virtio-gpu xhci-pci usbhid hid-generic evdev snd-usb-audio)
fi

# The downloaded packages, kept across clones: the kernel's version moves with security
# updates and the firmware's with Debian's point releases, so each run asks apt which
# files it would fetch (without fetching) and downloads only those not kept yet.
cache=${VORLIX_DEB_CACHE:-/var/cache/vorlix}
mkdir -p "$cache" 2>/dev/null && [ -w "$cache" ] || cache=$root/build/deb-cache
mkdir -p "$cache/debs"

# apt's answer to a question (the command given), kept until apt's package lists
# change: each question takes apt seconds of loading its lists.
apt_lists=$(stat -c '%n %Y' /var/lib/apt/lists/*_Packages* 2>/dev/null | sha1sum | cut -c1-16)
apt_query() {
  local answer
  answer=$cache/apt-$(printf '%s\n' "$apt_lists" "$@" | sha1sum | cut -c1-16)
  if [ ! -f "$answer" ]; then
    "$@" > "$answer.part" 2>/dev/null || { rm -f "$answer.part"; return 1; }
    mv "$answer.part" "$answer"
  fi
  cat "$answer"
}

# Prints the kept .deb file of each package named, downloading what is missing.
fetch_debs() {
  local uris file missing=() names=()
  uris=$(apt_query apt-get download --print-uris "$@") ||
    die "apt cannot download $*"
  while read -r _ file _; do
    names+=("$file")
    [ -f "$cache/debs/$file" ] || missing+=("$file")
  done < <(printf '%s\n' "$uris" | tr -d "'")
  if [ ${#missing[@]} -gt 0 ]; then
    # apt's download user cannot write into a root-owned folder: no sandbox wanted here.
    (cd "$cache/debs" && apt-get -o APT::Sandbox::User=root download "$@" >/dev/null) ||
      die "apt-get download $* failed"
  fi
  printf "$cache/debs/%s\n" "${names[@]}"
}

# Unpacks the given .deb files into one tree, once: the tree is kept beside the cache,
# named after the list of files, so a new version of any of them makes a new tree.
unpack_debs() {
  local key tree
  key=$(printf '%s\n' "$@" | sed 's|.*/||' | LC_ALL=C sort | sha1sum | cut -c1-16)
  tree=$cache/tree-$key
  if [ ! -f "$tree/.complete" ]; then
    rm -rf "$tree" "$tree.part"
    mkdir -p "$tree.part"
    local deb
    for deb in "$@"; do dpkg-deb -x "$deb" "$tree.part"; done
    touch "$tree.part/.complete"
    mv "$tree.part" "$tree"
  fi
  echo "$tree"
}

fetch_kernel() {
  local kpkg debs
  kpkg=$(apt_query apt-cache depends "$kernel_meta:$deb_arch" |
         sed -n "s/^ *Depends: \(linux-image-[0-9].*\)$/\1/p" | sed "s/:$deb_arch\$//" | head -n1)
  [ -n "$kpkg" ] || die "no kernel behind $kernel_meta:$deb_arch"
  kver=${kpkg#linux-image-}
  mapfile -t debs < <(fetch_debs "$kpkg:$deb_arch")
  kernel=$(unpack_debs "${debs[@]}")
  # The package ships no modules.dep.
  [ -f "$kernel/lib/modules/$kver/modules.dep" ] || depmod -b "$kernel" "$kver"
  mapfile -t debs < <(fetch_debs "busybox-static:$deb_arch")
  busybox=$(unpack_debs "${debs[@]}")/bin/busybox
}

# The stand-in firmware's packages: SDL 2, Mesa, ALSA, udev, freetype and bash with what
# they depend on, for arm64. Packages only the package manager needs are left out.
fetch_firmware() {
  local roots=(libsdl2-2.0-0 libgbm1 libegl1 libegl-mesa0 libgles2 libgl1-mesa-dri
               libdrm2 libudev1 libasound2 libfreetype6 libc6 libstdc++6)
  local names debs
  mapfile -t names < <(apt_query apt-cache depends --recurse --no-recommends --no-suggests \
      --no-conflicts --no-breaks --no-replaces --no-enhances "${roots[@]/%/:arm64}" |
    sed -n 's/^\([a-z0-9][^ <]*\):arm64$/\1:arm64/p' | LC_ALL=C sort -u)
  names+=(bash:arm64 libtinfo6:arm64 libasound2-data)
  mapfile -t debs < <(fetch_debs "${names[@]}")
  firmware=$(unpack_debs "${debs[@]}")
}

# Where the loader would find library NAME for an object with RUNPATH dirs RUN, in the
# tree SYS (the host's own libraries for classic, the unpacked firmware for today).
find_library() {
  local sys=$1 name=$2 dir
  shift 2
  for dir in "$@" "$sys/lib/$triplet" "$sys/usr/lib/$triplet" "$sys/lib" "$sys/usr/lib"; do
    [ -e "$dir/$name" ] && { echo "$dir/$name"; return; }
  done
  die "no $deb_arch $name"
}

# Copies the NEEDED closure of the given objects (found in SYS) into DEST; with SYS not
# /, each library goes to the folder it came from under SYS, as on a firmware.
copy_closure() {
  local sys=$1 dest=$2 object name runpath path target
  shift 2
  local queue=("$@")
  declare -A seen=()
  while [ ${#queue[@]} -gt 0 ]; do
    object=${queue[0]}
    queue=("${queue[@]:1}")
    runpath=()
    while IFS= read -r path; do
      [ -n "$path" ] || continue
      case $path in
        '$ORIGIN'*) runpath+=("$(dirname "$object")${path#'$ORIGIN'}") ;;
        *) runpath+=("${sys%/}$path") ;;
      esac
    done < <(readelf -d "$object" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p' | tr ':' '\n')
    while IFS= read -r name; do
      [ -z "${seen[$name]:-}" ] || continue
      seen[$name]=1
      path=$(find_library "$sys" "$name" "${runpath[@]}")
      if [ "$sys" = / ]; then target=$dest/$name
      else target=$dest/$(dirname "${path#"$sys"/}")/$name; fi
      mkdir -p "$(dirname "$target")"
      cp -L "$path" "$target"
      queue+=("$path")
    done < <(readelf -d "$object" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  done
}

# The modules and their dependencies, by modules.dep, into IMAGE; /etc/modules lists
# them for init.
copy_modules() {
  local image=$1 m path rel
  local kdir=$kernel/lib/modules/$kver
  mkdir -p "$image/lib/modules/$kver" "$image/etc"
  for m in "${modules[@]}"; do
    while IFS= read -r path; do
      rel=${path#"$kdir"/}
      mkdir -p "$image/lib/modules/$kver/$(dirname "$rel")"
      cp "$path" "$image/lib/modules/$kver/$rel"
    done < <(modprobe -d "$kernel" -S "$kver" --show-depends "$m" |
             sed -n 's/^insmod \(.*\.ko[^ ]*\) *.*$/\1/p')
  done
  cp "$kdir"/modules.{order,builtin,builtin.modinfo} "$image/lib/modules/$kver/"
  depmod -b "$image" "$kver"
  printf '%s\n' "${modules[@]}" > "$image/etc/modules"
}

# --- classic: the armhf build and the host's armhf libraries ---------------------------
build_classic_folder() {
  local folder=$out/vorlix run=${game:-$root/build/armhf-release/run}
  [ -x "$run/vorlix" ] || die "no armhf game in $run"
  rm -rf "$folder"
  mkdir -p "$folder/lib" "$folder/share"
  cp -r "$run/." "$folder/"
  arm-linux-gnueabihf-strip "$folder/vorlix"
  copy_closure / "$folder/lib" "$folder/vorlix"
  # The game's own loader, so that the folder does not depend on the handheld's C
  # library; SDL's ALSA sound and its configuration.
  cp -L /lib/ld-linux-armhf.so.3 "$folder/lib/"
  cp -r /usr/share/alsa "$folder/share/"
  cat > "$folder/vorlix.sh" <<'EOF'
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
  chmod +x "$folder/vorlix.sh"
}

fill_classic_image() {
  local image=$1
  cp -r "$out/vorlix" "$image/vorlix"
  cp -r /usr/share/alsa "$image/usr/share/"
  if [ $probe = 1 ]; then
    # The probe finds the run directory where its build left it.
    cp "$root/build/armhf-perf/bench/vorlix_tick_probe" "$image/bin/"
    mkdir -p "$image$root/build/armhf-perf"
    ln -s /vorlix "$image$root/build/armhf-perf/run"
  fi
  printf '/vorlix/vorlix.sh\n' > "$image/etc/vorlix-start"
}

# --- today: the stand-in firmware and the port ----------------------------------------
# The firmware's part of the image, made once for a firmware tree and this script and
# kept beside the tree.
firmware_files() {
  local part lib=usr/lib/aarch64-linux-gnu
  part=$cache/image-$( (echo "$firmware"; cat "$0") | sha1sum | cut -c1-16)
  if [ ! -f "$part/.complete" ]; then
    rm -rf "$part" "$part.part"
    mkdir -p "$part.part/lib" "$part.part/usr/share/glvnd/egl_vendor.d"
    # What SDL 2 and Mesa open by name at run time, which a NEEDED walk does not see;
    # without libudev no input arrives at all. Mesa gets its kms_swrast driver only.
    local objects=("$firmware/bin/bash" "$firmware/$lib/dri/kms_swrast_dri.so")
    local name object
    for name in libSDL2-2.0.so.0 libdrm.so.2 libgbm.so.1 libEGL.so.1 libEGL_mesa.so.0 \
                libGLESv2.so.2 libudev.so.1 libasound.so.2 libfreetype.so.6 libstdc++.so.6; do
      objects+=("$firmware/$lib/$name")
    done
    copy_closure "$firmware" "$part.part" "${objects[@]}"
    for object in "${objects[@]}"; do
      mkdir -p "$part.part/$(dirname "${object#"$firmware"/}")"
      cp -L "$object" "$part.part/${object#"$firmware"/}"
    done
    # The programs ask for the loader by its ABI path.
    cp -L "$(find_library "$firmware" ld-linux-aarch64.so.1)" "$part.part/lib/"
    cp "$firmware/usr/share/glvnd/egl_vendor.d/50_mesa.json" \
      "$part.part/usr/share/glvnd/egl_vendor.d/"
    cp -r "$firmware/usr/share/alsa" "$part.part/usr/share/"
    touch "$part.part/.complete"
    mv "$part.part" "$part"
  fi
  echo "$part"
}

fill_today_image() {
  local image=$1 zip=${game:-$root/build/port/vorlix.zip} part
  [ -f "$zip" ] || die "no port zip at $zip (scripts/port.sh makes it)"
  part=$(firmware_files)
  # Hard links when the cache is on the same file system: the firmware is 200 MB.
  cp -al "$part/." "$image/" 2>/dev/null || cp -a "$part/." "$image/"
  rm -f "$image/.complete"
  # The firmware's own environment, as its launcher sets it for every port, and its
  # sound configuration.
  cp "$root/tools/device/today/firmware.env" "$image/etc/firmware.env"
  cp "$root/tools/device/today/asound.conf" "$image/etc/asound.conf"
  # The Ports folder with PortMaster's control folder, as on ArkOS-like firmwares.
  mkdir -p "$image/roms/ports/PortMaster" "$image/root"
  cp -r "$root/tools/device/today/PortMaster/." "$image/roms/ports/PortMaster/"
  chmod +x "$image/roms/ports/PortMaster/gptokeyb"
  (cd "$image/roms/ports" && unzip -q "$zip")
  local script
  script=$(cd "$image/roms/ports" && ls ./*.sh)
  [ "$(printf '%s\n' "$script" | wc -l)" = 1 ] || die "the port zip must hold one launcher"
  printf '/roms/ports/%s\n' "${script#./}" > "$image/etc/vorlix-start"
}

build_watch() {
  "$triplet-gcc" -O2 -Wall -Wextra -static -o "$out/vorlix-watch" \
    "$root/tools/device/vorlix_watch.c"
}

build_image() {
  local image=$out/image
  rm -rf "$image"
  mkdir -p "$image"/{bin,sbin,usr/bin,usr/sbin,usr/share,dev,proc,sys,tmp,etc}
  cp "$busybox" "$image/bin/busybox"
  copy_modules "$image"
  cp "$out/vorlix-watch" "$image/bin/"
  "fill_${handheld}_image" "$image"
  cp "$root/tools/device/init.sh" "$image/init"
  chmod +x "$image/init"
  # ALSA's dmix, the USB card's default device, wants its group to exist.
  printf 'root:x:0:0:root:/root:/bin/sh\n' > "$image/etc/passwd"
  printf 'root:x:0:\naudio:x:29:\nvideo:x:44:\ninput:x:101:\n' > "$image/etc/group"
  # today's image is mostly Mesa and LLVM: left uncompressed, the guest does not spend
  # seconds of its emulated time unpacking it.
  if [ $handheld = classic ]; then
    (cd "$image" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) | gzip -1 > "$out/initrd.img"
  else
    (cd "$image" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) > "$out/initrd.img"
  fi
  cp "$kernel/boot/vmlinuz-$kver" "$out/vmlinuz"
}

if [ $build = 1 ]; then
  fetch_kernel
  if [ $handheld = classic ]; then
    if [ -z "$game" ]; then
      bash "$root/scripts/build-cross.sh" armhf armhf-release >/dev/null
    fi
    build_classic_folder
    if [ $probe = 1 ]; then
      bash "$root/scripts/build-cross.sh" armhf armhf-perf >/dev/null
    fi
  else
    fetch_firmware
    [ -n "$game" ] || bash "$root/scripts/port.sh" >/dev/null
  fi
  build_watch
  build_image
fi
[ $boot = 1 ] || exit 0
[ -f "$out/initrd.img" ] || die "nothing built yet in $out"

# VORLIX_GUEST_ENV: NAME=value words for the game's environment (the kernel hands them
# to init), e.g. GALLIUM_DRIVER=softpipe for the figures; vorlix.warm=1 has init start
# the game once before, to fill Mesa's shader cache.
common="quiet vorlix.watch=$watch vorlix.probe=$probe ${VORLIX_GUEST_ENV:-}"
if [ $handheld = classic ]; then
  # The 320x240 mode needs the M (CVT) flag; the kernel's mouse device reports the
  # display's coordinates.
  append="console=ttyAMA0 video=VGA-1:320x240M-16 mousedev.xres=320 mousedev.yres=240"
  append="$append vt.global_cursor_default=0 logo.nologo $common"
  qemu=qemu-system-arm
  args=(-M virt,highmem=off -cpu cortex-a15 -m 512
        # No VGA BIOS on ARM: the guest's init sets the card up itself.
        -device cirrus-vga,romfile= -device qemu-xhci -device usb-tablet -device usb-kbd)
else
  # vorlix-watch looks at the CRTC's framebuffer: /dev/fb0 shows the console's.
  append="console=ttyAMA0 vt.global_cursor_default=0 logo.nologo VORLIX_WATCH_DISPLAY=drm $common"
  qemu=qemu-system-aarch64
  # gptokeyb's pointer is a relative mouse: so is this one.
  args=(-M virt -cpu cortex-a53 -smp 4 -m 1024
        -device virtio-gpu-pci,xres=640,yres=480 -device qemu-xhci -device usb-mouse
        -device usb-kbd)
fi
args+=(-no-reboot -kernel "$out/vmlinuz" -initrd "$out/initrd.img" -append "$append"
       -device usb-audio,audiodev=snd0 -nic none)
# sleep=on: while the guest idles its clock follows the host's, so that a game in a window
# keeps the pace of a real one. --skip-idle: sleep=off, the idle guest's clock jumps to its
# next timer instead, and the host's load and the monitor's looks cannot stretch a wait
# the game sleeps (each late wake-up drains the sound's buffer while the game cannot run).
if [ -n "$icount" ]; then
  sleep=on; [ $skip_idle = 0 ] || sleep=off
  args+=(-icount "shift=$icount,sleep=$sleep")
fi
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
exec "$qemu" "${args[@]}"
