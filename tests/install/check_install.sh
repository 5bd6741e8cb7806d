#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the layout a desktop expects,
# then starts the installed launcher from elsewhere and sees it find its data.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

metainfo=share/metainfo/io.github.vorlix.vorlix.metainfo.xml
for f in games/vorlix lib/games/vorlix/vorlix share/applications/vorlix.desktop \
         share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/vorlix.png $metainfo share/man/man6/vorlix.6 \
         share/games/vorlix/graphics/backround_intro.bmp \
         share/games/vorlix/graphics/fonts/arialbd.ttf \
         share/games/vorlix/sounds/sound_roundstart.wav; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/games/vorlix" ] || { echo "launcher is not executable"; exit 1; }
grep -q '^Exec=vorlix$' "$prefix/share/applications/vorlix.desktop"

# What a distribution's own checks would say of the menu entry, metainfo and man page.
need() { command -v "$1" >/dev/null || { echo "$1 is missing (scripts/install-deps.sh --test installs it)"; exit 1; }; }
need desktop-file-validate; need appstreamcli; need man
out=$(desktop-file-validate "$prefix/share/applications/vorlix.desktop" 2>&1) &&
  [ -z "$out" ] || { echo "desktop entry: $out"; exit 1; }
# With the network checks on: every web address it names must answer.
out=$(appstreamcli validate "$prefix/$metainfo" 2>&1) || {
  echo "metainfo: $out"; exit 1; }
grep -q '<launchable type="desktop-id">vorlix.desktop</launchable>' "$prefix/$metainfo"
grep -q '<project_license>MIT</project_license>' "$prefix/$metainfo"
version=$(sed -n 's/^project(vorlix VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
grep -q "<release version=\"$version\"" "$prefix/$metainfo" ||
  { echo "metainfo: no release $version"; exit 1; }
package_version=$(sed -n '1s/^vorlix (\([^)]*\)).*/\1/p' "$(dirname "$0")/../../debian/changelog")
[ "$package_version" = "$version" ] ||
  { echo "debian/changelog is at $package_version, the project at $version"; exit 1; }
grep -q '^Keywords=.' "$prefix/share/applications/vorlix.desktop" ||
  { echo "desktop entry: no Keywords"; exit 1; }
# Each icon is as large as the directory it sits in says.
for size in 48 64 128 256; do
  got=$(python3 -c 'import struct, sys; print("%dx%d" % struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24]))' \
        "$prefix/share/icons/hicolor/${size}x$size/apps/vorlix.png")
  [ "$got" = "${size}x$size" ] || { echo "icon ${size}x$size is $got"; exit 1; }
done
# As lintian reads man pages: any warning from the formatter fails.
out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
      man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/man6/vorlix.6" 2>&1 >/dev/null) &&
  [ -z "$out" ] || { echo "man page: $out"; exit 1; }
page=$(MANWIDTH=80 man -l "$prefix/share/man/man6/vorlix.6" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION "HOW TO PLAY" ENVIRONMENT FILES "EXIT STATUS"; do
  grep -q "^$section\$" <<<"$page" || { echo "man page has no $section"; exit 1; }
done
grep -q VORLIX_SCALE <<<"$page" || { echo "man page does not tell of VORLIX_SCALE"; exit 1; }

# The launcher must change into the data directory before starting the game: a shim
# program in place of the game reports where it was started, and the environment the
# launcher gave it.
mv "$prefix/lib/games/vorlix/vorlix" "$prefix/lib/games/vorlix/vorlix.real"
cat > "$prefix/lib/games/vorlix/vorlix" <<'SHIM'
#!/bin/sh
pwd
echo "library path: ${LD_LIBRARY_PATH-}"
echo "scaling: ${SDL12COMPAT_WINDOW_SCALING-} ${SDL12COMPAT_SCALE_METHOD-}"
echo "threaded draws: ${SDL12COMPAT_ALLOW_THREADED_DRAWS-} ${SDL_RENDER_DRIVER-}"
SHIM
chmod +x "$prefix/lib/games/vorlix/vorlix"
# Runs the launcher ($1) from / without a display, with the environment "${@:2}";
# sets rc, out (standard output) and err (standard error).
launch() {
  local launcher=$1
  shift
  rc=0
  out=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
        -u VORLIX_SCALE -u LD_LIBRARY_PATH "$@" "$launcher" 2>"$prefix/err") || rc=$?
  err=$(cat "$prefix/err")
}
fail() { echo "$1"; echo "rc $rc, stdout: $out"; echo "stderr: $err"; exit 1; }

launcher=$prefix/games/vorlix
launch "$launcher" SDL_VIDEODRIVER=dummy
[ $rc = 0 ] || fail "the launcher did not start the game"
[ "$(head -n 1 <<<"$out")" = "$(cd "$prefix/share/games/vorlix" && pwd -P)" ] ||
  fail "launcher started the game elsewhere"

# sdl12-compat, where it is installed: the launcher puts it first on the library path.
compat_dir=$(sed -n 's/^compat_dir="\(.*\)"$/\1/p' "$launcher")
[ -n "$compat_dir" ] || { echo "no compat_dir in the launcher"; exit 1; }
if [ -e "$compat_dir/libSDL-1.2.so.0" ]; then
  launch "$launcher" SDL_VIDEODRIVER=dummy VORLIX_SCALE=3 LD_LIBRARY_PATH=/elsewhere
  [ $rc = 0 ] && grep -qx "library path: $compat_dir:/elsewhere" <<<"$out" &&
    grep -qx "scaling: 3 nearest" <<<"$out" && grep -qx "threaded draws: 1 software" <<<"$out" ||
    fail "sdl12-compat is not set up as asked"
  # Without a screen to measure, the default scale is 2.
  launch "$launcher" SDL_VIDEODRIVER=dummy
  grep -qx "scaling: 2 nearest" <<<"$out" || fail "default scale without a screen size"
else
  echo "note: no sdl12-compat at $compat_dir, its set-up is not checked"
fi

# Classic SDL only: a launcher that finds no sdl12-compat leaves the library alone, and
# says that a scale needs it.
sed 's|^compat_dir=.*|compat_dir="/nonexistent"|' "$launcher" > "$prefix/games/vorlix-classic"
chmod +x "$prefix/games/vorlix-classic"
launch "$prefix/games/vorlix-classic" SDL_VIDEODRIVER=dummy VORLIX_SCALE=2
[ $rc = 0 ] && grep -qx "library path: " <<<"$out" && grep -qx "scaling:  " <<<"$out" &&
  [ "$(wc -l <<<"$err")" = 1 ] && grep -q "needs sdl12-compat" <<<"$err" ||
  fail "classic SDL run is not left alone"

# A scale that is no whole number from 1 to 8 is refused before the game starts.
for bad in 0 9 x 2.5 -1; do
  launch "$launcher" SDL_VIDEODRIVER=dummy VORLIX_SCALE=$bad
  [ $rc = 2 ] && [ -z "$out" ] && [ "$(wc -l <<<"$err")" = 1 ] || fail "VORLIX_SCALE=$bad accepted"
done

# No display at all: one line, a failure, and no game (a framebuffer console would
# count as a display, so this cannot be checked where there is one).
if [ ! -e /dev/fb0 ]; then
  for l in "$launcher" "$prefix/games/vorlix-classic"; do
    launch "$l"
    [ $rc = 1 ] && [ -z "$out" ] && [ "$(wc -l <<<"$err")" = 1 ] &&
      grep -q "no display found" <<<"$err" || fail "no display: not refused in one line"
  done
  # Wayland alone is a display for sdl12-compat, not for classic SDL.
  launch "$prefix/games/vorlix-classic" WAYLAND_DISPLAY=wayland-0
  [ $rc = 1 ] || fail "classic SDL started on Wayland alone"
fi

# A display that is named must answer, or the game would run where nobody sees it and
# never end. "vorlix-compat" believes sdl12-compat is installed (an empty stand-in
# library: the shim loads nothing), so the Wayland checks run on any machine.
need Xvfb; need xdpyinfo
mkdir "$prefix/compat" "$prefix/run"
touch "$prefix/compat/libSDL-1.2.so.0"
sed "s|^compat_dir=.*|compat_dir=\"$prefix/compat\"|" "$launcher" > "$prefix/games/vorlix-compat"
chmod +x "$prefix/games/vorlix-compat"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
  "$prefix/run/wayland-live"
# An X display number with no server behind it, and a live one.
dead=77
while [ -e "/tmp/.X11-unix/X$dead" ] || [ -e "/tmp/.X$dead-lock" ]; do dead=$((dead + 1)); done
dead=:$dead
# -noreset: without it the server resets as each launcher's xdpyinfo leaves, and refuses
# the next one for that moment.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$prefix/xvfb" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$prefix"' EXIT
for _ in $(seq 300); do [ -s "$prefix/xvfb" ] && break; sleep 0.1; done
[ -s "$prefix/xvfb" ] || { echo "Xvfb did not start"; exit 1; }
live=:$(head -n 1 "$prefix/xvfb")

# Each line: the launcher, the exit status wanted (0: the game starts), a word the
# refusal names, then the environment.
run=XDG_RUNTIME_DIR=$prefix/run
while read -r which want says env; do
  l=$prefix/games/vorlix-$which
  [ "$which" != installed ] || l=$launcher
  # shellcheck disable=SC2086 # the environment is a list of words
  launch "$l" $env
  if [ "$want" = 0 ]; then
    [ $rc = 0 ] && [ -n "$out" ] || fail "$which with $env: the game did not start"
  else
    [ $rc = 1 ] && [ -z "$out" ] && [ "$(wc -l <<<"$err")" = 1 ] &&
      grep -q "no display found.*$says" <<<"$err" || fail "$which with $env: not refused"
  fi
done <<EOF
installed 1 answer  DISPLAY=$dead
classic   1 answer  DISPLAY=$dead
compat    1 answer  DISPLAY=$dead
installed 0 -       DISPLAY=$live
classic   0 -       DISPLAY=$live
compat    0 -       DISPLAY=$live
compat    0 -       DISPLAY=$live WAYLAND_DISPLAY=wayland-gone $run
compat    0 -       DISPLAY=$dead WAYLAND_DISPLAY=wayland-live $run
compat    0 -       WAYLAND_DISPLAY=wayland-live $run
compat    0 -       WAYLAND_DISPLAY=$prefix/run/wayland-live
compat    1 Wayland WAYLAND_DISPLAY=wayland-gone $run
compat    1 Wayland WAYLAND_DISPLAY=$prefix/run/wayland-gone
compat    1 Wayland WAYLAND_DISPLAY=wayland-live
compat    1 Wayland DISPLAY=$dead WAYLAND_DISPLAY=wayland-gone $run
classic   1 answer  DISPLAY=$dead WAYLAND_DISPLAY=wayland-live $run
compat    0 -       SDL_VIDEODRIVER=dummy DISPLAY=$dead
EOF

# xdpyinfo stand-ins: one refuses its first connection, as a server in the middle of a
# reset does, then answers; one never answers. The launcher asks twice, and a refusal
# keeps xdpyinfo's own words and status.
mkdir "$prefix/fake-x"
cat > "$prefix/fake-x/xdpyinfo" <<FAKE
#!/bin/sh
echo asked >> "$prefix/fake-x/asked"
if [ "\$(wc -l < "$prefix/fake-x/asked")" -lt 2 ] && [ -z "\${FAKE_X_NEVER-}" ]; then
  echo 'xdpyinfo:  unable to open display ":9".' >&2; exit 1
fi
[ -z "\${FAKE_X_NEVER-}" ] || { echo 'the fake server is down' >&2; exit 3; }
echo '  dimensions:    1280x1024 pixels (338x270 millimeters)'
FAKE
chmod +x "$prefix/fake-x/xdpyinfo"
fake_path=PATH=$prefix/fake-x:$PATH
launch "$prefix/games/vorlix-compat" DISPLAY=:9 "$fake_path"
[ $rc = 0 ] && [ -z "$err" ] && [ "$(wc -l < "$prefix/fake-x/asked")" = 2 ] ||
  fail "a display that answers the second time was not taken"
# Its second answer is the one measured: 1280x1024 fits scale 3.
grep -qx "scaling: 3 nearest" <<<"$out" || fail "the screen was not measured from the second answer"
rm "$prefix/fake-x/asked"
launch "$prefix/games/vorlix-compat" DISPLAY=:9 "$fake_path" FAKE_X_NEVER=1
[ $rc = 1 ] && [ -z "$out" ] && [ "$(wc -l <<<"$err")" = 1 ] &&
  [ "$(wc -l < "$prefix/fake-x/asked")" = 2 ] &&
  grep -q 'X display :9 does not answer (the fake server is down, status 3)' <<<"$err" ||
  fail "a display that never answers: xdpyinfo's words and status are not told"
echo "install layout ok"
