#!/usr/bin/env bash
# scripts/perf.sh: reproduces every figure of docs/PERFORMANCE.md.
#   scripts/perf.sh [--quick] [--bench]
# Builds the probes in build/perf (RelWithDebInfo), then measures, headless:
#   1. instructions per animator tick (callgrind, counting only inside the tick or flip);
#   2. processor time of the start-up chain to the instructions screen (pauses skipped);
#   3. processor time per minute on the game screen, idle in moves mode and draining in
#      time mode (real animator thread and event loop, 20 s of wall clock each);
#   4. peak resident memory (/usr/bin/time -v) of a played game and of the real program;
#   5. instructions of each fade step, and of the real program's whole start-up to the
#      instructions screen (callgrind);
#   6. the device budget's rows counted on 32-bit ARM (scripts/perf-arm.sh: the armhf
#      probes under qemu-arm with a counting plugin), then the device budget table: each
#      figure in milliseconds at 200 M instructions a second, x86-64 (the game's own blits
#      beside SDL's alone, the probes' --sdl switch, as the game drew before) and ARM, the
#      column the budget is judged on.
# --quick shortens the wall-clock windows (5 s); --bench also runs the Google Benchmark
# micro-benchmarks. Not part of the test suite.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/perf
WINDOW=20
PLAY=30
RUN_BENCH=0
for arg in "$@"; do
  case $arg in
    --quick) WINDOW=5; PLAY=10 ;;
    --bench) RUN_BENCH=1 ;;
    *) echo "usage: $0 [--quick] [--bench]" >&2; exit 2 ;;
  esac
done

for tool in valgrind callgrind_annotate callgrind_control /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "perf.sh: $tool is needed" >&2; exit 1; }
done

bash "$ROOT/scripts/build.sh" perf >/dev/null
B=$BUILD/bench
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
# Set when a picture differs from the one it must match: the figures are still all
# printed, and the run fails at the end.
different=0

echo "# Vorlix performance figures, $(date -u +%Y-%m-%d), $(uname -m), $(nproc) cores,"
echo "# $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"

echo
echo "## 0. Pictures kept in the display's format draw exactly as loaded"
"$B/vorlix_display_format_check"

# Seen canvas, display and whole canvas after each tick of the heavy scenario, against
# checksums recorded with the drawing code from before the tick was made faster
# (bench/heavy_tick_sums.txt): the same pixels every tick. They depend on the generated
# art: when the art changes, record them again with the new art. The whole canvas's sums
# were recorded again when the blits stopped drawing the pixels no flip shows; the display
# sums stayed as they were.
echo
echo "## 0a. The game's own blits and flip draw what SDL's alone draw (live, both ways)"
bash "$ROOT/bench/same_as_sdl.sh" "$B/vorlix_startup_probe" "$B/vorlix_tick_probe"

echo
echo "## 0b. The heavy scenario draws what it drew before the tick was made faster"
"$B/vorlix_tick_probe" heavy 40 --sums | grep '^tick' > "$OUT/sums.txt"
if diff -q "$ROOT/bench/heavy_tick_sums.txt" "$OUT/sums.txt" >/dev/null; then
  echo "same seen canvas, display and canvas after each of the 40 ticks"
else
  echo "DIFFERENT pixels:"; diff "$ROOT/bench/heavy_tick_sums.txt" "$OUT/sums.txt" | head -5 || true
  different=1
fi

# Callgrind counts of a probe run, counting only inside $2; prints the per-call counts.
#   probe_counts FUNCTION PROBE [ARGS...]
probe_counts() {
  local fn=$1
  shift
  rm -f "$OUT"/cg.*
  valgrind --tool=callgrind --callgrind-out-file="$OUT/cg.out" --toggle-collect="$fn" \
    --dump-after="$fn" "$@" >/dev/null 2>&1
  local i=1
  while [ -f "$OUT/cg.out.$i" ]; do
    grep -m1 '^summary:' "$OUT/cg.out.$i" | cut -d' ' -f2
    i=$((i + 1))
  done
}
# Counts of one tick-probe scenario: counts SCENARIO FUNCTION TICKS [--sdl]
counts() {
  local scenario=$1 fn=$2 ticks=$3
  shift 3
  probe_counts "$fn" "$B/vorlix_tick_probe" "$scenario" "$ticks" "$@"
}

echo
echo "## 1. Instructions per animator tick (callgrind)"
tick='animator_one_tick(Screen_Layout*)'
for s in idle selector; do
  counts $s "$tick" 30 | awk -v s=$s '{n++; t+=$1; if ($1>m) m=$1}
    END {printf "%-9s %d ticks: mean %.0f, max %d instructions per tick\n", s, n, t/n, m}'
done
counts heavy "$tick" 40 > "$OUT/heavy.txt"
awk '{n++; if ($1>m) {m=$1; at=n}} END {printf "heavy     heaviest tick: %d instructions (tick %d of the scenario)\n", m, at}' "$OUT/heavy.txt"
echo "          per tick: $(tr '\n' ' ' < "$OUT/heavy.txt")"
counts heavy "$tick" 40 --sdl > "$OUT/heavy-sdl.txt"
awk '{if ($1>m) m=$1} END {printf "heavy     heaviest tick drawn through SDL alone: %d instructions\n", m}' "$OUT/heavy-sdl.txt"
counts flip 'probe_flips(int)' 10 > "$OUT/flip.txt"
counts flip 'probe_flips(int)' 10 --sdl > "$OUT/flip-sdl.txt"
awk '{printf "flip      one flip alone: %d instructions (10 flips: %d)\n", $1/10, $1}' "$OUT/flip.txt"
awk '{printf "flip      through SDL_SoftStretch: %d instructions (10 flips: %d)\n", $1/10, $1}' "$OUT/flip-sdl.txt"

echo
echo "## 2. Start-up chain to the instructions screen, processor time (5 runs)"
for i in 1 2 3 4 5; do "$B/vorlix_startup_probe"; done > "$OUT/startup.txt"
for key in "loader, to its pause" "fades and second" "start-up chain" "whole process"; do
  grep "$key" "$OUT/startup.txt" | awk -F: '{print $2+0}' | sort -g | awk -v k="$key" '{v[NR]=$1}
    END {printf "%-32s median %6.1f ms (min %.1f, max %.1f)\n", k, v[int((NR+1)/2)], v[1], v[NR]}'
done
/usr/bin/time -v "$B/vorlix_startup_probe" 2> "$OUT/time.txt" >/dev/null
awk -F: '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {r=$2}
  END {printf "/usr/bin/time -v: user %.2f s + system %.2f s = %.0f ms; max RSS %d KiB\n", u, s, (u+s)*1000, r}' "$OUT/time.txt"

echo
echo "## 3. Processor time per minute on the game screen (${WINDOW} s windows, scaled x60/window)"
"$B/vorlix_run_probe" moves-idle "$WINDOW" | sed 's/^/  /'
"$B/vorlix_run_probe" time-drain "$WINDOW" | sed 's/^/  /'

echo
echo "## 4. Peak resident memory"
/usr/bin/time -v "$B/vorlix_run_probe" play "$PLAY" 2> "$OUT/play.txt" | sed 's/^/  /'
awk -F: '/Maximum resident/ {printf "played game (probe): max RSS %d KiB\n", $2}' "$OUT/play.txt"
# The real program through its whole start-up (about 8 s of designed waits) to the
# instructions screen; SDL turns timeout's TERM into a quit request.
(cd "$BUILD/run" && /usr/bin/time -v timeout 12 ./vorlix) > /dev/null 2> "$OUT/real.txt" || true
awk -F: '/Maximum resident/ {printf "real vorlix, start-up to instructions: max RSS %d KiB\n", $2}' "$OUT/real.txt"

echo
echo "## 5. Fade steps and the whole start-up (callgrind)"
# Each step of both start-up fades (the blend and its flip), in the start-up probe.
step='Swap_Game::fade_step(SDL_Surface*, unsigned char)'
probe_counts "$step" "$B/vorlix_startup_probe" > "$OUT/steps.txt"
probe_counts "$step" "$B/vorlix_startup_probe" --sdl > "$OUT/steps-sdl.txt"
for way in steps steps-sdl; do
  awk -v w=$way '{n++; t+=$1; if ($1>m) m=$1; f[int((n-1)/38)]+=$1}
    END {printf "%-9s %d fade steps: max %d, mean %.0f instructions; whole fades %d and %d\n",
         (w=="steps" ? "fade" : "fade, SDL"), n, m, t/n, f[0], f[1]}' "$OUT/$way.txt"
done

# The fade's blend alone, canvas-sized, per pixel blended: on the seen pixels, as the fade
# blends, and on every pixel.
for way in seen all; do
  pixels=$((640 * 520))
  [ $way = seen ] && pixels=$((320 * 240))
  valgrind --tool=callgrind --callgrind-out-file="$OUT/blend-$way.out" \
    --toggle-collect="fast_alpha_blit(*" "$B/vorlix_fade_blend_bench" $way 4 >/dev/null 2>&1
  grep -m1 '^summary:' "$OUT/blend-$way.out" | cut -d' ' -f2 |
    awk -v w=$way -v p=$pixels '{printf "blend     %-5s 4 canvas-sized steps: %d instructions, %.1f a pixel blended\n", w, $1, $1/(4*p)}'
done

# The start-up probe's whole run (SDL's start, loader, both fades), both ways.
for way in ours sdl; do
  extra=()
  [ $way = sdl ] && extra=(--sdl)
  valgrind --tool=callgrind --callgrind-out-file="$OUT/chain-$way.out" \
    "$B/vorlix_startup_probe" "${extra[@]}" >/dev/null 2>&1
  grep -m1 '^summary:' "$OUT/chain-$way.out" | cut -d' ' -f2 > "$OUT/chain-$way.txt"
done
echo "start-up probe, whole run: $(cat "$OUT/chain-ours.txt") instructions; through SDL alone $(cat "$OUT/chain-sdl.txt")"

# The start-up chain alone (run_start_up: loader and both fades, pauses skipped), less
# the fades' steps: the work outside the fades' designed 1.52 s each.
for way in ours sdl; do
  extra=()
  [ $way = sdl ] && extra=(--sdl)
  valgrind --tool=callgrind --callgrind-out-file="$OUT/run-$way.out" \
    --toggle-collect='run_start_up(void (*)(unsigned int), void (*)(int))' \
    "$B/vorlix_startup_probe" "${extra[@]}" >/dev/null 2>&1
  steps_file=$OUT/steps.txt
  [ $way = sdl ] && steps_file=$OUT/steps-sdl.txt
  grep -m1 '^summary:' "$OUT/run-$way.out" | cut -d' ' -f2 |
    awk -v f="$steps_file" '{chain = $1; while ((getline s < f) > 0) steps += s
      printf "%.0f %.0f\n", chain, chain - steps}' > "$OUT/outside-$way.txt"
done
read -r chain_ours outside_ours < "$OUT/outside-ours.txt"
read -r chain_sdl outside_sdl < "$OUT/outside-sdl.txt"
echo "start-up chain (run_start_up): $chain_ours instructions, outside the fades' steps $outside_ours;"
echo "          through SDL alone $chain_sdl, outside the fades' steps $outside_sdl"

# The real program under callgrind from its start until it idles on the instructions
# screen (about 8 s of designed waits, longer under callgrind): its processor time stops
# growing there. The main thread's count less the event loop's is the start-up's work.
startup_under_callgrind() {
  rm -f "$OUT"/sc.*
  (cd "$BUILD/run" && exec valgrind --tool=callgrind --separate-threads=yes \
    --callgrind-out-file="$OUT/sc.%p" ./vorlix) >/dev/null 2>&1 &
  local pid=$! last=-1 still=0 waited=0 now
  while [ $waited -lt 600 ] && [ $still -lt 3 ]; do
    sleep 1
    waited=$((waited + 1))
    now=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    # Idle: at most 5 ticks (50 ms) of processor time in the last second.
    if [ $waited -gt 12 ] && [ $((now - last)) -le 5 ]; then still=$((still + 1)); else still=0; fi
    last=$now
  done
  callgrind_control -d "$pid" >/dev/null
  sleep 2
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
startup_under_callgrind
main_dump=$(ls "$OUT"/sc.*.1-01)
main_total=$(grep -m1 '^summary:' "$main_dump" | cut -d' ' -f2)
event_loop=$(callgrind_annotate --inclusive=yes --threshold=100 "$main_dump" 2>/dev/null |
  awk '!found && /Swap_Game::run_game\(\)/ {gsub(",", "", $1); print ($1 == "." ? 0 : $1); found = 1}')
others=$(cat "$OUT"/sc.*.1-0[2-9] 2>/dev/null | awk '/^summary:/ {t+=$2} END {print t+0}')
startup=$((main_total - ${event_loop:-0}))
echo "real vorlix, start to the instructions screen: $startup instructions on the main thread"
echo "          (its dump $main_total, less the event loop's ${event_loop:-0}; other threads $others)"

echo
echo "## 6. The device budget's rows on 32-bit ARM (armhf under qemu-arm, counting plugin)"
bash "$ROOT/scripts/perf-arm.sh" "$OUT/arm.txt" || different=1
. "$OUT/arm.txt"

echo
echo "## Device budget (200 M instructions a second: ms = instructions / 200 000)"
fade_max=$(sort -g "$OUT/steps.txt" | tail -1)
fade_sdl=$(sort -g "$OUT/steps-sdl.txt" | tail -1)
fade_whole=$(awk '{f[int((NR-1)/38)]+=$1} END {print (f[0]>f[1] ? f[0] : f[1])}' "$OUT/steps.txt")
fade_whole_sdl=$(awk '{f[int((NR-1)/38)]+=$1} END {print (f[0]>f[1] ? f[0] : f[1])}' "$OUT/steps-sdl.txt")
flip=$(awk '{print int($1/10)}' "$OUT/flip.txt")
flip_sdl=$(awk '{print int($1/10)}' "$OUT/flip-sdl.txt")
tick_max=$(sort -g "$OUT/heavy.txt" | tail -1)
tick_sdl=$(sort -g "$OUT/heavy-sdl.txt" | tail -1)
# The targets are docs/PERFORMANCE.md's, judged on the ARM column; a missed one fails
# the run at the end, as different pixels do.
missed=0
row() {   # what, ARM target instructions, budget text, x86 SDL's way, x86 ours, ARM ours
  awk -v w="$1" -v t="$2" -v b="$3" -v s="$4" -v o="$5" -v a="$6" 'BEGIN {
    sdl = (s == 0 ? sprintf("%23s", "-") : sprintf("%11.0f %7.1f ms", s, s/2e5))
    arm = (a == "" ? sprintf("%23s", "-") : sprintf("%11.0f %7.1f ms", a, a/2e5))
    printf "%-32s %s  %11.0f %7.1f ms  %s  %-20s %s\n", w, sdl, o, o/2e5, arm, b,
      (t == "" || a == "" ? "" : (a <= t ? "meets" : "MISSES"))
    exit (t != "" && a != "" && a > t)}' || missed=1
}
printf "%-32s %23s  %23s  %23s  %s\n" "" "x86-64, SDL alone" "x86-64, own blits" \
  "ARM, own blits" "budget, on ARM"
row "one fade step (blend + flip)" 1500000 "<= 1.5 M, 7.5 ms" "$fade_sdl" "$fade_max" "$arm_fade_step"
row "one whole fade (38 steps)" "" "1.52 s" "$fade_whole_sdl" "$fade_whole" "$arm_fade_whole"
row "one flip" "" "" "$flip_sdl" "$flip" "$arm_flip"
row "heaviest tick with its flip" 1000000 "<= 1.0 M, 5 ms" "$tick_sdl" "$tick_max" "$arm_tick"
row "start-up outside the fades" 60000000 "<= 60 M, 0.3 s" "$outside_sdl" "$outside_ours" "$arm_outside"
row "start-up chain, all" 220000000 "<= 220 M, 1.1 s" "$chain_sdl" "$chain_ours" "$arm_chain"
row "start-up, probe (pauses skipped)" "" "" "$(cat "$OUT/chain-sdl.txt")" "$(cat "$OUT/chain-ours.txt")" ""
row "start-up, real program" "" "<= 400 M, 2 s" 0 "$startup" ""
echo "(the budget is judged on the ARM column; the real program is measured only as built on"
echo " x86-64; through SDL alone is the probe's --sdl run)"

if [ $RUN_BENCH = 1 ]; then
  echo
  echo "## Google Benchmark"
  cmake --build "$BUILD" -j2 --target vorlix_bench >/dev/null
  "$B/vorlix_bench"
fi
if [ $different = 1 ]; then
  echo "perf.sh: DIFFERENT pixels above: the figures are of a drawing that changed" >&2
  exit 1
fi
if [ $missed = 1 ]; then
  echo "perf.sh: a target above is MISSED on ARM" >&2
  exit 1
fi
