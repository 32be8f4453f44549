#!/usr/bin/env bash
# Determinism checks of the physics engine, run from the repository root:
#  1. the determinism harness gives identical digests when built with -O0, -O2,
#     -O3 -march=native, with clang and with the portable
#     no-128-bit arithmetic forced;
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

echo "physics check: building the harness in ${#configs[@]} configurations"
pids=()
names=()
for c in "${configs[@]}"; do
  IFS='|' read -r name cxx flags <<<"$c"
  # shellcheck disable=SC2086
  ( "$cxx" "${common[@]}" $flags "${sources[@]}" -o "$out/harness-$name" >"$out/build-$name.log" 2>&1 ) &
  pids+=("$!")
  names+=("$name")
done
fail=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "physics check: build ${names[$i]} failed:"
    cat "$out/build-${names[$i]}.log"
    fail=1
  fi
done
[ "$fail" -eq 0 ] || exit 1

# 1. Digests across builds, for two seeds.
for seed in 20261227 7; do
  ref=""
  for name in "${names[@]}"; do
    "$out/harness-$name" digest "$seed" >"$out/digest-$seed-$name.txt"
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

# 2. The exact model against the harness (wide and portable arithmetic).
python3 physics/tools/fixed_model.py gen "$out/ops.txt" "$out/expected.txt" 1000000
for name in gcc-O2 gcc-O2-portable; do
  "$out/harness-$name" ops <"$out/ops.txt" >"$out/actual-$name.txt"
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
