#!/bin/busybox sh
# The emulated handheld's init: brings up the display, pointer, keys and sound, starts
# the game from its folder as a handheld's menu would, reports how it ended on the
# console and powers off.
/bin/busybox --install -s
export PATH=/bin:/sbin:/usr/bin:/usr/sbin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp

say() { echo "vorlix-device: $*" > /dev/console; }

# The cirrus driver expects what a PC's VGA BIOS leaves behind: I/O and memory decoding
# on, and the Misc Output register's colour mode (0x67 at port 0x3c2).
for card in /sys/bus/pci/devices/*; do
  [ "$(cat "$card/vendor")" = 0x1013 ] || continue
  printf '\003' | dd of="$card/config" bs=1 seek=4 conv=notrunc 2>/dev/null
  printf '\147' | dd of=/dev/port bs=1 seek=962 conv=notrunc 2>/dev/null
done

for m in cirrus xhci-pci usbhid hid-generic snd-usb-audio evdev; do
  modprobe "$m" || say "module $m did not load"
done

# The devices show up as the drivers find them.
wait_for() {
  n=0
  while [ ! -e "$1" ]; do
    n=$((n + 1))
    [ $n -lt 500 ] || { say "no $1"; return 1; }
    usleep 10000
  done
}
wait_for /dev/fb0
wait_for /dev/input/mice
wait_for /dev/snd/pcmC0D0p
wait_for /dev/tty1

cd /vorlix || poweroff -f
if grep -q 'vorlix.probe=1' /proc/cmdline; then
  # The heaviest tick stepped back to back, timed on the guest's clock.
  ./lib/ld-linux-armhf.so.3 --library-path ./lib /bin/vorlix_tick_probe heavy 60 \
    < /dev/null > /dev/console 2>&1
fi
if grep -q 'vorlix.watch=1' /proc/cmdline; then
  # vorlix-watch starts the game itself and logs its start on the same clock.
  /bin/vorlix-watch /tmp/watch.log ./vorlix.sh < /dev/null > /dev/console 2>&1
  status=$?
  cat /tmp/watch.log > /dev/console
else
  ./vorlix.sh < /dev/null > /dev/console 2>&1
  status=$?
fi
say "the game ended with exit status $status"
sync
poweroff -f
