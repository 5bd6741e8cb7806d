#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the install
# layout and the end-to-end games in a release build, then the unit tests and the
# played games again under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer, the armhf cross build's unit tests, the game on the emulated handheld
# (scripts/device.sh), and the Debian package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# --- Each stage timed: `stage NAME` ends the one before and starts the next; the table
# of stage times is printed at the end, also when a stage fails or the run is stopped.
# Beside each stage's time, the processor time its programs took (user and system, of
# every process the stage waited for), in cores: near the machine's count, the stage
# computes; far below it, it mostly waits.
stage_names=()
stage_times=()
stage_cpus=()
stage_name=""
stage_start=$SECONDS
stage_cpu_start=0
stage_times_file=$(mktemp)
# Sets cpu_total: `times` run by this shell itself (a subshell has no children of its
# own); its second line, the children's, reads "XmY.YYYs XmY.YYYs".
cpu_now() {
  times > "$stage_times_file"
  cpu_total=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, t, "m");
    n += t[1] * 60 + t[2] } printf "%d\n", n }' "$stage_times_file")
}
stage_end() {
  [ -n "$stage_name" ] || return 0
  local took=$((SECONDS - stage_start)) cpu
  cpu_now
  cpu=$((cpu_total - stage_cpu_start))
  stage_names+=("$stage_name${1:+ ($1)}")
  stage_times+=("$took")
  stage_cpus+=("$cpu")
  echo "== $stage_name took $took s, $cpu s of processor time${1:+ ($1)}"
  stage_name=""
}
stage() {
  stage_end
  stage_name=$1
  stage_start=$SECONDS
  cpu_now
  stage_cpu_start=$cpu_total
  echo "== $1"
}
stage_table() {
  local i
  echo "== stage times (wall, processor, cores busy on average)"
  for i in "${!stage_names[@]}"; do
    printf '%6d s %7d s %5s  %s\n' "${stage_times[$i]}" "${stage_cpus[$i]}" \
      "$(awk -v c="${stage_cpus[$i]}" -v t="${stage_times[$i]}" \
        'BEGIN { if (t > 0) printf "%.1f", c / t; else print "-" }')" "${stage_names[$i]}"
  done
  cpu_now
  printf '%6d s %7d s %5s  all\n' "$SECONDS" "$cpu_total" ""
}
# The Debian package, while it is installed: purged however the run ends.
package_installed=0
package_sudo=""
[ "$(id -u)" -eq 0 ] || package_sudo="sudo"
package_apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y)
package_purge() {
  $package_sudo "${package_apt[@]}" purge vorlix
  package_installed=0
}
finish() {
  local rc=$?
  trap - EXIT INT TERM
  if [ $rc -ne 0 ]; then stage_end "failed, exit $rc"; else stage_end; fi
  [ $package_installed = 0 ] || package_purge || true
  stage_table
  rm -f "$stage_times_file"
  exit $rc
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# --- end of the stage timing

stage "install what is missing"
# Everything at once, the package's and the armhf cross build's included: one apt-get
# update on a new machine.
bash "$root/scripts/install-deps.sh" --test --package --armhf --arm64 --device
jobs=$(nproc)
# The native trees' tests mostly wait: the games run on their own clocks, with the
# designed pauses, fades and animations, in Xvfb or headless. Measured with the stage
# table's processor time, their stages keep half a core of two busy at two at a time:
# they run twice as many at once as there are cores. The emulated ARM tests compute,
# one per core.
waiting_jobs=$((2 * jobs))

stage "release build"
bash "$root/scripts/build.sh" release
stage "release: unit, install and end-to-end tests"
(cd "$root/build/release" && ctest --output-on-failure -j"$waiting_jobs")

# Any sanitizer report fails the run: ASan and UBSan stop the program at the first one,
# TSan makes it exit non-zero, and the end-to-end harness fails on any unexpected output.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=0:exitcode=66:second_deadlock_stack=1
if [ -f "$root/tests/sanitizer-suppressions/lsan.txt" ]; then
  export LSAN_OPTIONS=suppressions="$root/tests/sanitizer-suppressions/lsan.txt":print_suppressions=0
fi

# The broken-asset runs test start-up against damaged files, not the code's threads or
# memory: they run once, in the release build above. So does the game through the
# launcher: on sdl12-compat the sanitizers also report SDL 2's and D-Bus's own leaks at
# exit and a lock order inside SDL 2's start-up, none of them the game's.
for kind in address thread; do
  stage "sanitizer build: $kind"
  bash "$root/scripts/build.sh" "san-$kind"
  skip='broken-assets|install|launcher'
  # The hostile-file runs hunt memory faults on SDL's way in: AddressSanitizer only.
  [ "$kind" = address ] || skip="$skip|hostile"
  stage "sanitizer tests: $kind"
  (cd "$root/build/san-$kind" && ctest --output-on-failure -j"$waiting_jobs" -LE "^($skip)\$")
done

# --- fuzzing: each fuzz target on the clang build with ASan, UBSan and libFuzzer
# (scripts/fuzz.sh builds build/fuzz), about a minute each on this kind of machine. Any
# report, or an allocation over 64 MiB, fails the run. The runs are counted from a fixed
# seed, so a clean clone tries the same inputs every time, however loaded the machine:
# the search for new faults is the longer timed runs by hand (scripts/fuzz.sh TARGET
# SECONDS), whose finds come back here as regression files.
# A run takes one core: two at a time, each in its own log, shown when it is done.
stage "fuzz build"
bash "$root/scripts/build.sh" fuzz
stage "fuzz targets, counted runs"
fuzz_logs=$(mktemp -d)
fuzz_pair() {
  local pids=() i=0 rc=0 run
  for run in "$@"; do
    # shellcheck disable=SC2086
    bash "$root/scripts/fuzz.sh" --no-build $run > "$fuzz_logs/$i.log" 2>&1 &
    pids+=($!)
    i=$((i + 1))
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || rc=1
    echo "-- scripts/fuzz.sh ${*:$((i + 1)):1}"
    cat "$fuzz_logs/$i.log"
  done
  return $rc
}
fuzz_pair "--runs 150000 clip" "--runs 90000 picture"
# The launcher plays on sdl12-compat on a desktop, where SDL 2 reads the clips and
# pictures: the two targets whose checks model it, a shorter while there too.
fuzz_pair "--runs 18000 font" "--sdl12-compat --runs 50000 clip"
fuzz_pair "--sdl12-compat --runs 30000 picture"
rm -rf "$fuzz_logs"
# --- end of the fuzz block

# --- 32-bit ARM (armhf), the device class: the game and its unit tests cross-built
# (scripts/build-cross.sh armhf) and the unit tests run under qemu-user, headless as above.
# Left out there, as user-mode emulation runs one ARM program, not a desktop: the
# end-to-end games (an X server, xdotool and the game in a window), the no-display check
# (a shell starts the game, which cannot start an ARM program without binfmt) and the
# install layout (the same files as the native one). ctest runs only the tests labelled
# unit, so tests added later of those kinds stay out by themselves.
# The build carries UndefinedBehaviorSanitizer: qemu-user does not trap an unaligned
# access as a device may, UBSan's alignment check does; it also sees 32-bit overflows.
# Its runtime is linked in statically: the armhf shared one is not installed.
stage "armhf cross build"
bash "$root/scripts/build-cross.sh" armhf armhf-ubsan
stage "armhf: unit tests under qemu-user"
(cd "$root/build/armhf-ubsan" &&
  ctest -L unit --no-tests=error --output-on-failure -j"$jobs")
# --- end of the armhf block

# --- 64-bit ARM (arm64), today's handhelds: the game and its unit tests cross-built
# against sdl12-compat (scripts/build-cross.sh arm64, every arm64 library from its
# sysroot) and the unit tests run under qemu-aarch64, on classic SDL 1.2 as the armhf
# ones (cmake/cross-toolchain.cmake says why), headless as above; left out are the same
# kinds of test as for armhf. Then the PortMaster port is packed from this
# build's game (scripts/port.sh) and checked (tests/port).
# No UBSan here, unlike armhf: what it checks on arm64 (unsigned char, alignment, 64-bit
# overflow) the armhf and x86-64 sanitizer trees check already, it made the unit tests
# about half as long again (393 s against 257 s, qemu on two shared cores), and the port
# is packed from this tree's game.
stage "arm64 cross build"
bash "$root/scripts/build-cross.sh" arm64 arm64
stage "arm64: unit tests under qemu-user"
(cd "$root/build/arm64" &&
  ctest -L unit --no-tests=error --output-on-failure -j"$jobs")
# The port from this tree's game, and its checks: files, names, port.json, libraries,
# launcher, and sdl12-compat's scaling on the panels' sizes (under Xvfb).
stage "arm64: the port"
bash "$root/scripts/port.sh" arm64
# Debian's Python with the harness's modules, as every Python test runs.
PYTHONPATH="$root/tests/pylib" VORLIX_PLACES="$root/build/release/places.json" \
  /usr/bin/python3 -B -m pytest -c "$root/tests/pytest.ini" "$root/tests/port"
# --- end of the arm64 block

# --- The emulated handhelds (scripts/device.sh): the classic one, the armhf build on
# Debian's armmp kernel under qemu-system-arm at -icount shift=3; today's, the PortMaster
# port on a stand-in firmware under qemu-system-aarch64 at shift=1; each played through
# QEMU's monitor, its sound captured; and device.sh's own checks (tests/device). Their
# Debian packages are kept in /var/cache/vorlix across clones. The test has its own time
# limits; timeout is the backstop.
stage "emulated handhelds: build"
bash "$root/scripts/device.sh" --prepare --handheld classic
# The port the arm64 block packed.
bash "$root/scripts/device.sh" --prepare --handheld today --game "$root/build/port/vorlix.zip"
stage "emulated handhelds: boot, play, sound"
# Debian's own Python, which has python3-numpy, -pil and -xlib, whatever python3 comes
# first on PATH; the screen models read the places the release build wrote.
# One handheld at a time: the classic guest's idle time passes on the host's clock
# (tests/pylib/device.py says why), and a busy host would wake it late.
PYTHONPATH="$root/tests/pylib" VORLIX_PLACES="$root/build/release/places.json" \
  timeout 900 /usr/bin/python3 -B -m pytest -c "$root/tests/pytest.ini" --timeout 540 \
  "$root/tests/device"
# --- end of the emulated handhelds block

# --- The Debian package: built (scripts/package.sh), checked by lintian, installed with
# apt, started from its menu entry's command under Xvfb and quit with Escape, then purged
# (also when the start fails). Needs root or sudo, as installing does.
stage "Debian package: build"
bash "$root/scripts/package.sh"
stage "Debian package: lintian, install, play, purge"
lintian --fail-on error,warning "$root"/build/deb/*.deb
package_installed=1
(cd "$root" && $package_sudo "${package_apt[@]}" install ./build/deb/vorlix_*.deb)
package_rc=0
# Debian's Python, with the harness's libraries; the places the release build wrote.
PYTHONPATH="$root/tests/pylib" VORLIX_PLACES="$root/build/release/places.json" /usr/bin/python3 -B \
  -m pytest -c "$root/tests/pytest.ini" "$root/tests/e2e/test_installed_package.py" || package_rc=$?
package_purge
[ $package_rc = 0 ] || { echo "the installed package did not play"; exit 1; }
[ ! -e /usr/games/vorlix ] && [ ! -e /usr/share/games/vorlix ] ||
  { echo "files of the package are left after the purge"; exit 1; }
# --- end of the package block

stage_end
echo "== all tests passed"
