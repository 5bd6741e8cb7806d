#!/usr/bin/env bash
# bench/same_as_sdl.sh: the game's own blits and flip leave the canvas and the display as
# SDL's alone do, compared live: checksums at each pause of start-up, after each step of
# both fades, after each tick of the heavy scenario and after a flip, drawn both ways.
#   same_as_sdl.sh STARTUP_PROBE TICK_PROBE
set -euo pipefail
startup=$1
tick=$2
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
compare() {
  local what=$1
  shift
  "$@" > "$out/ours.txt"
  "$@" --sdl > "$out/sdl.txt"
  local lines
  lines=$(grep -c 'canvas' "$out/ours.txt" || true)
  if [ "$lines" -gt 0 ] && diff -q "$out/ours.txt" "$out/sdl.txt" > /dev/null; then
    echo "$what: the same canvas and display at all $lines checkpoints"
  else
    echo "$what: DIFFERENT pixels ($lines checkpoints)"
    diff "$out/ours.txt" "$out/sdl.txt" | head -5
    status=1
  fi
}
compare "start-up (pauses, both fades step by step)" "$startup" --sums
compare "heavy scenario, tick by tick" bash -c "\"$tick\" heavy 40 --sums \"\$@\" | grep -v 'us per tick'" _
compare "flips" bash -c "\"$tick\" flip 10 --sums \"\$@\" | grep -v 'us per tick'" _
exit $status
