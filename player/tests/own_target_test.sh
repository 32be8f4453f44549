#!/usr/bin/env bash
# Builds the player target alone in a tree of its own, with what the player
# reads (sample content, bundles, modules) deleted first, and runs it: the
# player target must bring everything it needs.
#   own_target_test.sh <source dir> <tree> <c++ compiler> <build type>
set -euo pipefail
src="$1" tree="$2" cxx="$3" type="$4"
cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE="$type" \
  -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCH=OFF >/dev/null
rm -rf "$tree/samples/content" "$tree/samples/game/modules"
cmake --build "$tree" -j 4 --target corvane_player >/dev/null
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
status=0
out="$("$tree/player/corvane_player" --frames 120 --fps 240 --quiet --data "$data")" || status=$?
echo "$out"
[ "$status" -eq 0 ] || { echo "player exited with $status"; exit 1; }
grep -q "errors logged 0" <<<"$out"
grep -q "bundles loaded 3, failed 0, unloaded 3" <<<"$out"
