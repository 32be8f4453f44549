#!/usr/bin/env bash
# Whole-world determinism checks, run from the repository root:
#  1. the scene runner gives identical per-step world digests for every scene
#     in physics/dynamics/ci/scenes when built with -O0, -O2, -O3 -march=native,
#     with the portable no-128-bit arithmetic forced, with clang
#     and for aarch64 (run under emulation), and each scene's output equals its
#     committed fingerprint in physics/dynamics/ci/digests.txt;
#  2. two runs of the same build agree;
#  3. a world stepped interleaved with another world in the same process gives
#     the same digests as when it is stepped alone.
# Only the runner is built for these configurations. Exits non-zero on failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
cd "$root"
out="${PHYSICS_DYNAMICS_CHECK_DIR:-$root/build-physics-dynamics-check}"
rm -rf "$out"
mkdir -p "$out"
label="dynamics check"
# shellcheck source=physics/ci/build_lib.sh
source physics/ci/build_lib.sh

sources=(
  physics/dynamics/tools/scene_runner.cpp
  physics/dynamics/tools/runner.cpp
  physics/dynamics/tools/scene.cpp
  platform/base/statics.cpp
  platform/fixed/fixed.cpp
  platform/fixed/fixed_math_tables.cpp
  physics/common/*.cpp
  physics/collision/*.cpp
  physics/collision/shapes/*.cpp
  physics/dynamics/*.cpp
  physics/dynamics/contacts/*.cpp
  physics/dynamics/joints/*.cpp
  physics/dynamics/ropes/*.cpp
)
common=(-std=c++20 "-I$root" -Wall -Wextra -Wpedantic -Werror -ffp-contract=off)

configs=(
  "gcc-O0|g++|-O0"
  "gcc-O2|g++|-O2"
  "gcc-O3-native|g++|-O3 -march=native"
  "gcc-O2-portable|g++|-O2 -DCORVANE_FIXED_PORTABLE=1"
)
if ! command -v clang++ >/dev/null 2>&1; then
  echo "dynamics check: clang++ not found (scripts/setup.sh installs it)" >&2
  exit 1
fi
configs+=("clang-O2|clang++|-O2")
add_aarch64_config
build_configs runner
fail=0

scenes=(physics/dynamics/ci/scenes/*.json)
ref="${names[1]}"  # gcc-O2

# 1. Across builds.
for scene in "${scenes[@]}"; do
  base="$(basename "$scene" .json)"
  for name in "${names[@]}"; do
    run_config "$name" run "$scene" --bodies >"$out/$base-$name.txt"
  done
  for name in "${names[@]}"; do
    if ! cmp -s "$out/$base-$ref.txt" "$out/$base-$name.txt"; then
      echo "dynamics check: $base: $name differs from $ref:"
      diff "$out/$base-$ref.txt" "$out/$base-$name.txt" | head -20 || true
      fail=1
    fi
  done
  echo "dynamics check: $base $(tail -1 "$out/$base-$ref.txt") identical across ${#names[@]} builds"
  echo "$base $(tail -1 "$out/$base-$ref.txt" | cut -d' ' -f2) $(sha256sum <"$out/$base-$ref.txt" | cut -d' ' -f1)" >>"$out/digests.txt"
done
[ "$fail" -eq 0 ] || exit 1
check_committed "the world digests" "$out/digests.txt" physics/dynamics/ci/digests.txt || exit 1
echo "dynamics check: every scene equals its committed fingerprint"

# 2. Two runs of one build.
for scene in "${scenes[@]}"; do
  base="$(basename "$scene" .json)"
  run_config "$ref" run "$scene" --bodies >"$out/$base-again.txt"
  if ! cmp -s "$out/$base-$ref.txt" "$out/$base-again.txt"; then
    echo "dynamics check: $base: a second run differs"
    fail=1
  fi
done
[ "$fail" -eq 0 ] || exit 1
echo "dynamics check: second runs identical"

# 3. Interleaved worlds against worlds stepped alone.
n=${#scenes[@]}
for i in "${!scenes[@]}"; do
  a="${scenes[$i]}"
  b="${scenes[$(( (i + 1) % n ))]}"
  ba="$(basename "$a" .json)"
  bb="$(basename "$b" .json)"
  run_config "$ref" interleave "$a" "$b" >"$out/inter-$ba-$bb.txt"
  for side in a b; do
    scene="$a"
    [ "$side" = b ] && scene="$b"
    base="$(basename "$scene" .json)"
    grep -v '^body \|^final ' "$out/$base-$ref.txt" >"$out/$base-steps.txt"
    sed -n "s/^$side //p" "$out/inter-$ba-$bb.txt" >"$out/inter-$ba-$bb-$side.txt"
    if ! cmp -s "$out/$base-steps.txt" "$out/inter-$ba-$bb-$side.txt"; then
      echo "dynamics check: $base interleaved with $( [ "$side" = a ] && echo "$bb" || echo "$ba") differs from $base alone"
      fail=1
    fi
  done
done
[ "$fail" -eq 0 ] || exit 1
echo "dynamics check: interleaved worlds match worlds stepped alone"
echo "dynamics check: OK"
