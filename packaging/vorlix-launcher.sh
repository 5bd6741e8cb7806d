#!/bin/sh
# Starts Vorlix from its data directory: the game reads every file relative to it.
#
# The game always asks for its handheld's 320x240 display. On a desktop with sdl12-compat
# (SDL 1.2 on top of SDL 2) that display is shown enlarged by a whole factor with crisp
# pixels: by default the largest that fits the screen (at most 4), or VORLIX_SCALE=N.
# With classic SDL 1.2 the window stays 320x240.
here=$(dirname "$(readlink -f "$0")")
prefix=$(dirname "$here")
# Debian's libsdl1.2-compat keeps its SDL 1.2 library here, beside classic SDL.
compat_dir="@VORLIX_SDL12_COMPAT_DIR@"
largest_default_scale=4
largest_scale=8

say() { echo "vorlix: $*" >&2; }

scale=${VORLIX_SCALE-}
case $scale in
  '' | [1-$largest_scale]) ;;
  *) say "VORLIX_SCALE must be a whole number from 1 to $largest_scale, not '$scale'"; exit 2 ;;
esac

compat=no
[ -r "$compat_dir/libSDL-1.2.so.0" ] && compat=yes

# With nothing to draw on, classic SDL falls back to drawing the game as coloured text in
# the terminal, and SDL 2 to drawing nowhere, so the game never ends. A named X display
# must answer; a named Wayland socket must exist, and counts only on sdl12-compat (classic
# SDL has no Wayland). A framebuffer console counts when no session is named. A driver
# chosen by hand is taken as meant.
x_info=
x_state=none
x_error=
# Interrupted while the display is asked, the launcher takes its file with it and ends by
# the same signal.
drop_x_error_file() {
  [ "$x_error_file" = /dev/null ] || rm -f "$x_error_file"
  trap - "$1"
  kill -"$1" $$
}
# Sets x_info to xdpyinfo's report; or x_error to what it said and its status.
ask_x() {
  x_error_file=/dev/null
  trap 'drop_x_error_file INT' INT
  trap 'drop_x_error_file TERM' TERM
  trap 'drop_x_error_file HUP' HUP
  x_error_file=$(mktemp 2>/dev/null) || x_error_file=/dev/null
  x_status=0
  x_info=$(timeout "$x_timeout" xdpyinfo 2>"$x_error_file") || x_status=$?
  # On one line, as the launcher says everything.
  x_error=$(tr -s '\n\t' '  ' <"$x_error_file" | sed 's/^ *//; s/ *$//')
  [ "$x_error_file" = /dev/null ] || rm -f "$x_error_file"
  trap - INT TERM HUP
  case $x_status in
    0) return 0 ;;
    124) x_error="xdpyinfo had no answer within $x_timeout s${x_error:+: $x_error}" ;;
    *) x_error="${x_error:-xdpyinfo said nothing}, status $x_status" ;;
  esac
  return 1
}
x_timeout=10
if [ -n "${DISPLAY-}" ]; then
  if ! command -v xdpyinfo >/dev/null 2>&1; then
    x_state=unchecked
  # A server whose last client has just left resets itself and refuses connections for
  # that moment (Xvfb without -noreset, as xvfb-run starts it): ask once more.
  elif ask_x || { sleep 1; ask_x; }; then
    x_state=answers
  else
    x_state=silent
  fi
fi
wayland_state=none
if [ $compat = yes ] && [ -n "${WAYLAND_DISPLAY-}" ]; then
  case $WAYLAND_DISPLAY in
    /*) wayland_socket=$WAYLAND_DISPLAY ;;
    # A name alone lives in XDG_RUNTIME_DIR, and is nowhere without it.
    *) wayland_socket=${XDG_RUNTIME_DIR:-'$XDG_RUNTIME_DIR (unset)'}/$WAYLAND_DISPLAY ;;
  esac
  wayland_state=absent
  [ -S "$wayland_socket" ] && wayland_state=answers
fi
if [ -z "${SDL_VIDEODRIVER-}" ]; then
  case $x_state$wayland_state in
    *answers* | *unchecked*) ;;
    nonenone) [ -e /dev/fb0 ] || {
      say "no display found (no X or Wayland session, no framebuffer console); SDL_VIDEODRIVER chooses one"
      exit 1; } ;;
    *)
      why=
      [ $x_state = silent ] && why="X display $DISPLAY does not answer ($x_error)"
      [ $wayland_state = absent ] && why="${why:+$why, }no Wayland socket $wayland_socket"
      say "no display found ($why); SDL_VIDEODRIVER chooses one"
      exit 1 ;;
  esac
fi

# Width and height of the X screen, when a tool can tell.
screen_size() {
  [ -n "${DISPLAY-}" ] || return 0
  if [ -n "$x_info" ]; then
    echo "$x_info" | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p'
  elif command -v xrandr >/dev/null 2>&1; then
    xrandr --current 2>/dev/null | sed -n 's/.* current \([0-9]*\) x \([0-9]*\),.*/\1 \2/p'
  fi
}

# The largest whole scale whose window fits the screen, leaving a tenth of its height to
# panels and the title bar; 2 when the screen cannot be measured.
fitting_scale() {
  size=$(screen_size | head -n 1)
  [ -n "$size" ] || { echo 2; return; }
  set -- $size
  s=$largest_default_scale
  while [ $s -gt 1 ] && { [ $((320 * s)) -gt "$1" ] || [ $((2400 * s)) -gt $((9 * $2)) ]; }; do
    s=$((s - 1))
  done
  echo $s
}

if [ $compat = yes ]; then
  [ -n "$scale" ] || scale=$(fitting_scale)
  LD_LIBRARY_PATH=$compat_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  SDL12COMPAT_WINDOW_SCALING=$scale
  SDL12COMPAT_SCALE_METHOD=${SDL12COMPAT_SCALE_METHOD:-nearest}
  # The animator thread flips the display as well as the main thread, one at a time. Those
  # flips are presented at once, by the thread that makes them, through SDL 2's software
  # renderer on a plain X framebuffer: an OpenGL context would belong to one thread only,
  # and a flip handed over to the main thread would wait for its next look at the events.
  SDL12COMPAT_ALLOW_THREADED_DRAWS=1
  SDL_RENDER_DRIVER=software
  SDL_FRAMEBUFFER_ACCELERATION=0
  export LD_LIBRARY_PATH SDL12COMPAT_WINDOW_SCALING SDL12COMPAT_SCALE_METHOD \
         SDL12COMPAT_ALLOW_THREADED_DRAWS SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
elif [ -n "$scale" ] && [ "$scale" != 1 ]; then
  say "VORLIX_SCALE needs sdl12-compat (Debian package libsdl1.2-compat): playing at 320x240"
fi

cd "$prefix/share/games/vorlix" || exit 1
exec "$prefix/lib/games/vorlix/vorlix" "$@"
