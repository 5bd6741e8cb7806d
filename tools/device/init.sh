#!/bin/busybox sh
# The emulated handheld's init: brings up the display, pointer, keys and sound, starts
# the game as the handheld's menu would (the command in /etc/vorlix-start), reports how
# it ended on the console and powers off. The same for both machines: what differs is
# in the image (the modules in /etc/modules, the firmware's environment).
/bin/busybox --install -s
export PATH=/bin:/sbin:/usr/bin:/usr/sbin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
# What udev makes on a firmware: bash's process substitution opens /dev/fd/N.
ln -s /proc/self/fd /dev/fd
ln -s fd/0 /dev/stdin
ln -s fd/1 /dev/stdout
ln -s fd/2 /dev/stderr

say() { echo "vorlix-device: $*" > /dev/console; }

# The cirrus card expects what a PC's VGA BIOS leaves behind: I/O and memory decoding
# on, and the Misc Output register's colour mode (0x67 at port 0x3c2).
for card in /sys/bus/pci/devices/*; do
  [ "$(cat "$card/vendor")" = 0x1013 ] || continue
  printf '\003' | dd of="$card/config" bs=1 seek=4 conv=notrunc 2>/dev/null
  printf '\147' | dd of=/dev/port bs=1 seek=962 conv=notrunc 2>/dev/null
done

while read -r m; do
  modprobe "$m" || say "module $m did not load"
done < /etc/modules

# The devices show up as the drivers find them.
wait_for() {
  n=0
  while [ ! -e "$1" ]; do
    n=$((n + 1))
    [ $n -lt 500 ] || { say "no $1"; return 1; }
    usleep 10000
  done
}
if [ -f /etc/firmware.env ]; then
  wait_for /dev/dri/card0
  wait_for /dev/input/event0
else
  wait_for /dev/fb0
  wait_for /dev/input/mice
fi
wait_for /dev/snd/pcmC0D0p
wait_for /dev/tty1

start=$(cat /etc/vorlix-start)
if grep -q 'vorlix.probe=1' /proc/cmdline; then
  # The heaviest tick stepped back to back, timed on the guest's clock.
  (cd /vorlix && ./lib/ld-linux-armhf.so.3 --library-path ./lib /bin/vorlix_tick_probe \
     heavy 60 < /dev/null > /dev/console 2>&1)
fi
set -- "$start"
if [ -f /etc/firmware.env ]; then
  # A firmware's Ports menu runs the launcher with bash from its folder, as root, with
  # the firmware's environment.
  set -a
  . /etc/firmware.env
  set +a
  set -- bash "$start"
fi
cd "$(dirname "$start")" || poweroff -f
if grep -q 'vorlix.warm=1' /proc/cmdline; then
  # A first start, ended once its loading screen is up, fills Mesa's on-disk shader
  # cache: the start after it finds its shaders compiled.
  "$@" < /dev/null > /dev/null 2>&1 &
  sleep 4
  killall vorlix
  n=0
  while killall -0 vorlix 2>/dev/null && [ $n -lt 50 ]; do usleep 100000; n=$((n + 1)); done
  killall -9 vorlix 2>/dev/null
  wait
  say "shader cache: $(find "${MESA_SHADER_CACHE_DIR:-$HOME/.cache/mesa_shader_cache}" \
    -type f 2>/dev/null | wc -l) files"
fi
if grep -q 'vorlix.watch=1' /proc/cmdline; then
  # vorlix-watch starts the game itself and logs its start on the same clock.
  /bin/vorlix-watch /tmp/watch.log "$@" < /dev/null > /dev/console 2>&1
  status=$?
  cat /tmp/watch.log > /dev/console
else
  "$@" < /dev/null > /dev/console 2>&1
  status=$?
fi
say "the game ended with exit status $status"
sync
poweroff -f
