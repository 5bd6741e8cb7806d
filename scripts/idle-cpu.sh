#!/usr/bin/env bash
# Processor time per minute of the real game in a virtual X server while the game screen
# shows with nothing moving (moves mode, after the deal has landed), per thread.
# Usage: scripts/idle-cpu.sh [run dir, default build/release/run] [seconds, default 30]
#                            [installed launcher]
# With a launcher the game runs through it (on sdl12-compat when that is installed) at
# VORLIX_SCALE=1; SDL12COMPAT_ALLOW_SYSWM=0 in the environment then takes the X
# connection away from the game's event wait, as on Wayland.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
run_dir=${1:-$root/build/release/run}
seconds=${2:-30}
program=${3:-./vorlix}
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1
cd "$run_dir"
SDL_AUDIODRIVER=dummy VORLIX_SCALE=1 "$program" &
game=$!
window=$(xdotool search --sync --name '^Vorlix$' | head -n 1)
sleep 12                                   # start-up's designed waits, to the instructions
xdotool mousemove --window "$window" 242 186 click 1     # instructions: play
sleep 1
xdotool mousemove --window "$window" 160 208 click 1     # mode choice (moves): play
sleep 1
xdotool mousemove --window "$window" 5 5
sleep 5                                    # the deal lands
# Per thread: processor ticks, and wake-ups (sleeps it came back from), which do not
# depend on how busy the machine is.
threads() {
  for t in /proc/$game/task/*; do
    echo "$(cat "$t/comm")-$(basename "$t") $(awk '{print $14 + $15}' "$t/stat")" \
      "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")"
  done | sort
}
before=$(threads)
sleep "$seconds"
after=$(threads)
hz=$(getconf CLK_TCK)
join <(echo "$before") <(echo "$after") | awk -v hz="$hz" -v s="$seconds" '
  { d = ($4 - $2) / hz; total += d
    printf "%s: %.3f s per minute, %.0f wake-ups a second\n", $1, d * 60 / s, ($5 - $3) / s }
  END { printf "whole game: %.3f s per minute (%.2f s in %d s)\n", total * 60 / s, total, s }'
xdotool key Escape
wait "$game"
