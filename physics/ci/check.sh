#!/usr/bin/env bash
# Determinism checks of the physics engine, run from the repository root:
#  1. the determinism harness gives identical digests when built with -O0, -O2,
#     -O3 -march=native, with clang, with the portable
#     no-128-bit arithmetic forced, and for aarch64 (run under emulation); the
#     digests equal the committed physics/ci/digests.txt;
#  2. an independent exact model of the Fixed rules (physics/tools/fixed_model.py)
#     agrees with the harness on a million random operations plus every pair of
#     boundary values, for both arithmetic paths;
#  3. the committed FixedMath tables equal a fresh run of their generator.
# Only the harness is built for the extra configurations. Exits non-zero on failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
out="${PHYSICS_CHECK_DIR:-$root/build-physics-check}"
rm -rf "$out"
mkdir -p "$out"
label="physics check"
# shellcheck source=physics/ci/build_lib.sh
source physics/ci/build_lib.sh

sources=(
  physics/tools/determinism_harness.cpp
  platform/base/statics.cpp
  platform/fixed/fixed.cpp
  platform/fixed/fixed_math_tables.cpp
  physics/common/*.cpp
  physics/collision/*.cpp
  physics/collision/shapes/*.cpp
)
common=(-std=c++20 "-I$root" -Wall -Wextra -Wpedantic -Werror -ffp-contract=off)

configs=(
  "gcc-O0|g++|-O0"
  "gcc-O2|g++|-O2"
  "gcc-O3-native|g++|-O3 -march=native"
  "gcc-O2-portable|g++|-O2 -DCORVANE_FIXED_PORTABLE=1"
)
if ! command -v clang++ >/dev/null 2>&1; then
  echo "physics check: clang++ not found (scripts/setup.sh installs it)" >&2
  exit 1
fi
configs+=("clang-O2|clang++|-O2" "clang-O3-native-portable|clang++|-O3 -march=native -DCORVANE_FIXED_PORTABLE=1")
add_aarch64_config
build_configs harness
fail=0

# 1. Digests across builds, for two seeds.
for seed in 20261227 7; do
  ref=""
  for name in "${names[@]}"; do
    run_config "$name" digest "$seed" >"$out/digest-$seed-$name.txt"
    if [ -z "$ref" ]; then
      ref="$name"
    elif ! cmp -s "$out/digest-$seed-$ref.txt" "$out/digest-$seed-$name.txt"; then
      echo "physics check: digest of $name differs from $ref (seed $seed):"
      diff "$out/digest-$seed-$ref.txt" "$out/digest-$seed-$name.txt" || true
      fail=1
    fi
  done
done
[ "$fail" -eq 0 ] || exit 1
echo "physics check: digests identical across ${names[*]}"
cat "$out/digest-20261227-${names[0]}.txt"
for seed in 20261227 7; do
  echo "seed $seed"
  cat "$out/digest-$seed-${names[0]}.txt"
done >"$out/digests.txt"
check_committed "the digests" "$out/digests.txt" physics/ci/digests.txt || exit 1
echo "physics check: digests equal the committed physics/ci/digests.txt"

# 2. The exact model against the harness (wide and portable arithmetic).
python3 physics/tools/fixed_model.py gen "$out/ops.txt" "$out/expected.txt" 1000000
for name in gcc-O2 gcc-O2-portable; do
  run_config "$name" ops <"$out/ops.txt" >"$out/actual-$name.txt"
  if ! cmp -s "$out/expected.txt" "$out/actual-$name.txt"; then
    echo "physics check: $name disagrees with the Fixed model:"
    python3 physics/tools/fixed_model.py check "$out/ops.txt" "$out/actual-$name.txt" || true
    fail=1
  fi
done
[ "$fail" -eq 0 ] || exit 1
echo "physics check: Fixed model agrees on $(wc -l <"$out/ops.txt") operations"

# 3. Generated tables.
python3 platform/fixed/tools/gen_tables.py >"$out/fixed_math_tables.cpp"
if ! cmp -s "$out/fixed_math_tables.cpp" platform/fixed/fixed_math_tables.cpp; then
  echo "physics check: platform/fixed/fixed_math_tables.cpp differs from a fresh run of gen_tables.py"
  exit 1
fi
echo "physics check: generated tables match"
echo "physics check: OK"
