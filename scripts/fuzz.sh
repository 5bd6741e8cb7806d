#!/usr/bin/env bash
# Runs one fuzz target for a while on the clang build with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer (build/fuzz).
#   scripts/fuzz.sh [--no-build] [--sdl12-compat] clip|picture|font SECONDS
#   scripts/fuzz.sh [--no-build] [--sdl12-compat] --runs N clip|picture|font
# The corpus grows in build/fuzz/corpus/TARGET, starting from the seeds made at build
# time; a failing input is written to build/fuzz/crashes/TARGET/ and fails the run.
# An allocation of more than 64 MiB counts as a failure, as does a memory fault.
# With --sdl12-compat the target runs on sdl12-compat (its folder first on
# LD_LIBRARY_PATH, as the launcher does on a desktop), whose SDL 2 loaders the checks
# then model; its failing inputs go to build/fuzz/crashes/TARGET-sdl12-compat/.
# With --runs the target runs N inputs from a fixed seed and the seeds alone instead of
# for a time: it tries the same inputs on any machine, however loaded (CI's form).
# --no-build runs what was built before (scripts/build.sh fuzz), so that several runs can
# share the tree at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: $0 [--no-build] [--sdl12-compat] clip|picture|font SECONDS | [--no-build] [--sdl12-compat] --runs N clip|picture|font"
build_it=yes
if [ "${1:-}" = --no-build ]; then
  build_it=no
  shift
fi
compat=no
if [ "${1:-}" = --sdl12-compat ]; then
  compat=yes
  shift
fi
runs=
if [ "${1:-}" = --runs ]; then
  runs=${2:-}
  case "$runs" in '' | *[!0-9]*) echo "$usage" >&2; exit 2 ;; esac
  shift 2
fi
case "${1:-}" in
  clip|picture|font) target=$1 ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
if [ -n "$runs" ]; then
  [ $# -eq 1 ] || { echo "$usage" >&2; exit 2; }
  # Any fixed seed will do, as long as it is the same each time. Reloading the corpus is
  # timed, and the comparisons libFuzzer learns from hold pointers, which differ with the
  # process's layout: both stay off.
  length=(-runs="$runs" -seed=20261217 -reload=0 -use_cmp=0)
else
  case "${2:-}" in '' | *[!0-9]*) echo "$usage" >&2; exit 2 ;; esac
  length=(-max_total_time="$2")
fi

[ $build_it = no ] || bash "$root/scripts/build.sh" fuzz
build=$root/build/fuzz
corpus=$build/corpus/$target
crashes=$build/crashes/$target
if [ $compat = yes ]; then
  arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
  compat_dir=/usr/lib/$arch/sdl12-compat
  [ -e "$compat_dir/libSDL-1.2.so.0" ] || { echo "no sdl12-compat in $compat_dir" >&2; exit 1; }
  export LD_LIBRARY_PATH=$compat_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  crashes=$crashes-sdl12-compat
fi
# A counted run starts from the seeds alone, so that earlier runs' finds do not change it.
if [ -n "$runs" ]; then
  corpus=$corpus-counted
  [ $compat = no ] || corpus=$corpus-sdl12-compat
  rm -rf "$corpus"
fi
mkdir -p "$corpus" "$crashes"

# Inputs up to 64 KiB: room for every header and small pictures, clips and fonts whole,
# while a mutation of a full-screen background would cost a hundred times more per run
# (the game's own font, under 9 KB, is whole). The checks' size bounds are tested apart from the fuzzer.
max_len=65536

# Reports stop the run at once; libFuzzer then saves the input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
"$build/fuzz/vorlix_fuzz_$target" "${length[@]}" -timeout=60 -max_len=$max_len \
  -malloc_limit_mb=64 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$root/fuzz/dict/$target.dict" -artifact_prefix="$crashes/" \
  "$corpus" "$build/fuzz/seeds/$target"
