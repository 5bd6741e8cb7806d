#!/bin/sh
# Starts Vorlix from its data directory: the game reads every file relative to it.
here=$(dirname "$(readlink -f "$0")")
prefix=$(dirname "$here")
cd "$prefix/share/games/vorlix" || exit 1
exec "$prefix/lib/games/vorlix/vorlix" "$@"
