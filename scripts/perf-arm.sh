#!/usr/bin/env bash
# scripts/perf-arm.sh: the device budget's rows counted on 32-bit ARM itself: the armhf
# build of the probes (scripts/build-cross.sh armhf, in build/armhf-perf) run under qemu-arm with
# a small counting plugin (bench/entry_count_plugin.c), which writes down each thread's
# instruction count at every entry of the functions it is given.
#   scripts/perf-arm.sh [VALUES]
# Prints the ARM figures; VALUES, when given, gets them as NAME=COUNT lines for
# scripts/perf.sh's device table. The plugin is built against qemu-plugin.h from the
# source package of the installed QEMU, fetched once into build/armhf-host/qemu-plugin
# through a private apt state: the machine's own apt sources and lists are not touched.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
NAME=${VORLIX_PERF_ARM_BUILD:-armhf-perf}
TREE=$ROOT/build/$NAME
PLUGIN_DIR=$ROOT/build/armhf-host/qemu-plugin
PLUGIN=$PLUGIN_DIR/libentry_count.so
VALUES=${1:-}

for tool in qemu-arm apt-get dpkg-query cc nm c++filt; do
  command -v "$tool" >/dev/null || { echo "perf-arm.sh: $tool is needed" >&2; exit 1; }
done
qemu-arm -h | grep -- '^-plugin' >/dev/null ||
  { echo "perf-arm.sh: this qemu-arm has no plugin support" >&2; exit 1; }

OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

# qemu-plugin.h of the installed qemu-user's own source package. Its deb-src twin of each
# of the machine's Debian sources goes into a private apt state in a scratch folder.
fetch_plugin_header() {
  local version work f
  version=$(dpkg-query -W -f='${source:Version}' qemu-user)
  work=$OUT/apt
  mkdir -p "$work/parts" "$work/lists/partial"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$work/parts/${f##*/}"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb[[:space:]]/deb-src /p' "$f" > "$work/parts/${f##*/}.list"
  done
  local apt=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/parts"
             -o Dir::State::Lists="$work/lists" -o Dir::Cache::pkgcache=
             -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User=root)
  # A third-party source without a deb-src side fails its part of the update; Debian's
  # are what is needed.
  apt-get "${apt[@]}" update >/dev/null 2>&1 || true
  (cd "$work" && apt-get "${apt[@]}" source --download-only "qemu=$version" >/dev/null)
  # The header is the upstream one: Debian's patches leave it as it is.
  tar -xf "$work"/qemu_*.orig.tar.* -C "$work" --wildcards '*/include/qemu/qemu-plugin.h'
  mkdir -p "$PLUGIN_DIR"
  cp "$work"/qemu-*/include/qemu/qemu-plugin.h "$PLUGIN_DIR/"
  echo "$version" > "$PLUGIN_DIR/qemu-version"
}

version=$(dpkg-query -W -f='${source:Version}' qemu-user)
if [ ! -f "$PLUGIN_DIR/qemu-plugin.h" ] || [ "$(cat "$PLUGIN_DIR/qemu-version")" != "$version" ]; then
  fetch_plugin_header
fi
if [ ! -f "$PLUGIN" ] || [ "$ROOT/bench/entry_count_plugin.c" -nt "$PLUGIN" ] ||
   [ "$PLUGIN_DIR/qemu-plugin.h" -nt "$PLUGIN" ]; then
  cc -O2 -Wall -Wextra -shared -fPIC -I"$PLUGIN_DIR" "$ROOT/bench/entry_count_plugin.c" \
    -o "$PLUGIN" -lpthread
fi

bash "$ROOT/scripts/build-cross.sh" armhf "$NAME" -DVORLIX_TESTS=OFF -DVORLIX_BENCH=ON >/dev/null
B=$TREE/bench
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The symbol-table name of a function given as c++filt prints it: mangled PROGRAM NAME
mangled() {
  nm --defined-only "$1" | awk 'NF == 3 {print $3}' > "$OUT/names"
  c++filt < "$OUT/names" | paste -d '\t' "$OUT/names" - |
    awk -F '\t' -v want="$2" '$2 == want && !found {print $1; found = 1} END {exit !found}' ||
    { echo "perf-arm.sh: no $2 in $1" >&2; exit 1; }
}

# Runs an armhf probe under the counting plugin, the functions being FNS (an array):
#   arm_counts LOG PROGRAM [ARGS...]
# LOG gets "entry FN THREAD COUNT" lines, FN the function's index in FNS.
arm_counts() {
  local log=$1 program=$2 args name
  shift 2
  args="$PLUGIN,out=$log"
  for name in "${FNS[@]}"; do args+=",fn=$(mangled "$program" "$name")"; done
  qemu-arm -L / -plugin "$args" "$program" "$@" >/dev/null
}

echo "## ARM: armhf $(arm-linux-gnueabihf-gcc -dumpversion 2>/dev/null || true) build (-O2), qemu-arm $version with the counting plugin"

# Start-up probe: each fade step is its entry to the entry of the wait that follows it;
# the start-up chain runs from run_start_up to the probe's last clock reading.
FNS=('run_start_up(void (*)(unsigned int), void (*)(int))' 'Swap_Game::fade_step(SDL_Surface*, unsigned char)'
     '(anonymous namespace)::skip_wait(unsigned int)' '(anonymous namespace)::process_cpu_ms()')
arm_counts "$OUT/startup.log" "$B/vorlix_startup_probe"
awk '$1 == "entry" && $3 == 0 {
       if ($2 == 0) start = $4
       if ($2 == 1) at = $4
       if ($2 == 2 && at) {
         step = $4 - at; at = 0; n++; sum += step; if (step > max) max = step
         fade[int((n - 1) / 38)] += step }
       if ($2 == 3) last = $4 }
     END {printf "arm_fade_step=%d\narm_fade_steps=%d\narm_fades=%d\narm_fade_whole=%d\narm_chain=%d\narm_outside=%d\n",
          max, n, sum, (fade[0] > fade[1] ? fade[0] : fade[1]), last - start, last - start - sum}' \
  "$OUT/startup.log" > "$OUT/values"

# Tick probe, flips: between successive entries of the flip, inside probe_flips.
FNS=('probe_flips(int)' 'Swap_Game::flip_screen()')
arm_counts "$OUT/flip.log" "$B/vorlix_tick_probe" flip 11
awk '$1 == "entry" && $3 == 0 {
       if ($2 == 0) on = 1
       else if (on) {if (prev) {d = $4 - prev; n++; sum += d; if (d > max) max = d}; prev = $4}}
     END {printf "arm_flip=%d\narm_flip_mean=%.0f\n", max, sum / n}' "$OUT/flip.log" >> "$OUT/values"

# Tick probe, heavy scenario: between successive entries of the tick (its flip inside).
FNS=('animator_one_tick(Screen_Layout*)')
arm_counts "$OUT/heavy.log" "$B/vorlix_tick_probe" heavy 41
awk '$1 == "entry" && $3 == 0 {
       if (prev) {d = $4 - prev; n++; if (d > max) {max = d; at = n}}; prev = $4}
     END {printf "arm_tick=%d\narm_tick_at=%d\n", max, at}' "$OUT/heavy.log" >> "$OUT/values"

# The fade's blend alone, canvas-sized, on the seen pixels as the fade blends them:
# between successive blits, per seen pixel (320 x 240 of them).
FNS=('fast_alpha_blit(SDL_Surface*, SDL_Surface*, short, short, Drawn)')
arm_counts "$OUT/blend.log" "$B/vorlix_fade_blend_bench" seen 5
awk '$1 == "entry" && $3 == 0 {if (prev) {n++; sum += $4 - prev}; prev = $4}
     END {printf "arm_blend_pixel=%.2f\n", sum / n / (320 * 240)}' "$OUT/blend.log" >> "$OUT/values"

# The same pixels on ARM: the probes drawn both ways (bench/same_as_sdl.sh, through
# qemu-arm), and the heavy scenario against its recorded checksums.
for probe in startup tick; do
  printf '#!/bin/sh\nexec qemu-arm -L / "%s" "$@"\n' "$B/vorlix_${probe}_probe" > "$OUT/$probe"
  chmod +x "$OUT/$probe"
done
bash "$ROOT/bench/same_as_sdl.sh" "$OUT/startup" "$OUT/tick" | sed 's/^/ARM /'
"$OUT/tick" heavy 40 --sums | grep '^tick' > "$OUT/sums.txt"
if diff -q "$ROOT/bench/heavy_tick_sums.txt" "$OUT/sums.txt" >/dev/null; then
  echo "ARM heavy scenario: the recorded seen canvas, display and canvas after each of the 40 ticks"
else
  echo "ARM heavy scenario: DIFFERENT pixels"; diff "$ROOT/bench/heavy_tick_sums.txt" "$OUT/sums.txt" | head -5 || true
fi

. "$OUT/values"
printf "fade      %d steps: largest %d instructions; all steps %d, the larger fade %d\n" \
  "$arm_fade_steps" "$arm_fade_step" "$arm_fades" "$arm_fade_whole"
printf "blend     the fade's, on the seen pixels: %s instructions a seen pixel\n" "$arm_blend_pixel"
printf "flip      one flip: largest of 10 %d, mean %d instructions\n" "$arm_flip" "$arm_flip_mean"
printf "heavy     heaviest tick with its flip: %d instructions (tick %d)\n" "$arm_tick" "$arm_tick_at"
printf "start-up  chain to the instructions screen %d; outside the fades' steps %d\n" "$arm_chain" "$arm_outside"
[ -z "$VALUES" ] || cp "$OUT/values" "$VALUES"
