#!/usr/bin/env bash
# scripts/perf.sh: reproduces every figure of docs/PERFORMANCE.md.
#   scripts/perf.sh [--quick] [--bench]
# Builds the probes in build/perf (RelWithDebInfo), then measures, headless:
#   1. instructions per animator tick (callgrind, counting only inside the tick or flip);
#   2. processor time of the start-up chain to the instructions screen (pauses skipped);
#   3. processor time per minute on the game screen, idle in moves mode and draining in
#      time mode (real animator thread and event loop, 20 s of wall clock each);
#   4. peak resident memory (/usr/bin/time -v) of a played game and of the real program.
# --quick shortens the wall-clock windows (5 s); --bench also runs the Google Benchmark
# micro-benchmarks. Not part of the test suite.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VORLIX_PERF_BUILD:-$ROOT/build/perf}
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

for tool in valgrind callgrind_annotate /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "perf.sh: $tool is needed" >&2; exit 1; }
done

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIX_BENCH=ON >/dev/null
cmake --build "$BUILD" -j2 --target vorlix vorlix_tick_probe vorlix_startup_probe \
  vorlix_run_probe vorlix_display_format_check >/dev/null
B=$BUILD/bench
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

echo "# Vorlix performance figures, $(date -u +%Y-%m-%d), $(uname -m), $(nproc) cores,"
echo "# $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"

echo
echo "## 0. Pictures kept in the display's format draw exactly as loaded"
"$B/vorlix_display_format_check"

# Canvas and display after each tick of the heavy scenario, against checksums recorded with
# the drawing code from before the tick was made faster (bench/heavy_tick_sums.txt): the
# same pixels every tick. They depend on the generated art: when the art changes, record
# them again with the new art (last recorded with the drawing code of that time, when the
# art was drawn for the display).
echo
echo "## 0b. The heavy scenario draws what it drew before the tick was made faster"
"$B/vorlix_tick_probe" heavy 40 --sums | grep '^tick' > "$OUT/sums.txt"
if diff -q "$ROOT/bench/heavy_tick_sums.txt" "$OUT/sums.txt" >/dev/null; then
  echo "same canvas and display after each of the 40 ticks"
else
  echo "DIFFERENT pixels:"; diff "$ROOT/bench/heavy_tick_sums.txt" "$OUT/sums.txt" | head -5
fi

# Callgrind counts of one scenario, counting only inside $2; prints the per-call counts.
counts() {
  local scenario=$1 fn=$2 ticks=$3
  rm -f "$OUT"/cg.*
  valgrind --tool=callgrind --callgrind-out-file="$OUT/cg.out" --toggle-collect="$fn" \
    --dump-after="$fn" "$B/vorlix_tick_probe" "$scenario" "$ticks" >/dev/null 2>&1
  local i=1
  while [ -f "$OUT/cg.out.$i" ]; do
    grep -m1 '^summary:' "$OUT/cg.out.$i" | cut -d' ' -f2
    i=$((i + 1))
  done
}

echo
echo "## 1. Instructions per animator tick (callgrind)"
tick='run_animator_tick(Screen_Layout*)'
for s in idle selector; do
  counts $s "$tick" 30 | awk -v s=$s '{n++; t+=$1; if ($1>m) m=$1}
    END {printf "%-9s %d ticks: mean %.0f, max %d instructions per tick\n", s, n, t/n, m}'
done
counts heavy "$tick" 40 > "$OUT/heavy.txt"
awk '{n++; if ($1>m) {m=$1; at=n}} END {printf "heavy     heaviest tick: %d instructions (tick %d of the scenario)\n", m, at}' "$OUT/heavy.txt"
echo "          per tick: $(tr '\n' ' ' < "$OUT/heavy.txt")"
counts flip 'probe_flips(int)' 10 | awk '{printf "flip      one flip alone: %d instructions (10 flips: %d)\n", $1/10, $1}'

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

if [ $RUN_BENCH = 1 ]; then
  echo
  echo "## Google Benchmark"
  cmake --build "$BUILD" -j2 --target vorlix_bench >/dev/null
  "$B/vorlix_bench"
fi
