#!/usr/bin/env bash
# Installs what is missing, builds the runtime and runs the headless player on
# the sample game. Extra arguments go to the player (see player --help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)" --target corvane_player
exec "$build/player/corvane_player" "$@"
