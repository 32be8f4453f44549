#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#   scripts/test.sh            normal build in build/
#   BUILD_DIR=x EXTRA_CMAKE="-DCORVANE_SANITIZE=ON" scripts/test.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="${BUILD_DIR:-$root/build}"
jobs="$(nproc)"
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja -DCORVANE_WERROR=ON ${EXTRA_CMAKE:-}
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
