#!/usr/bin/env bash
# bench/same_as_sdl.sh: the game's own blits and flip leave the display as SDL's alone do,
# and the canvas where the display shows it, compared live: checksums at each pause of
# start-up, after each step of both fades, after each tick of the heavy scenario and after
# a flip, drawn both ways; and the whole canvas each time a screen has drawn its
# background (the game's blits leave the pixels no flip shows as they were, so the whole
# canvas is the same only there).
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
  local shown whole
  shown=$(grep -c ' display ' "$out/ours.txt" || true)
  whole=$(grep -c ' canvas ' "$out/ours.txt" || true)
  if [ "$shown" -gt 0 ] && diff -q "$out/ours.txt" "$out/sdl.txt" > /dev/null; then
    echo "$what: the same display and seen canvas at all $shown checkpoints, whole canvas at $whole"
  else
    echo "$what: DIFFERENT pixels ($shown checkpoints)"
    diff "$out/ours.txt" "$out/sdl.txt" | head -5
    status=1
  fi
}
# The whole canvas after a tick is not compared: see above.
compare "start-up (pauses, both fades step by step)" "$startup" --sums
compare "heavy scenario, tick by tick" bash -c "\"$tick\" heavy 40 --sums \"\$@\" |
  grep -v 'us per tick' | sed 's/^\(tick .*\) canvas [0-9a-f]*$/\1/'" _
compare "flips" bash -c "\"$tick\" flip 10 --sums \"\$@\" | grep -v 'us per tick'" _
exit $status
