#!/usr/bin/env bash
# Builds the framework-core tests under ThreadSanitizer and runs the ones that
# cross threads (object pool, system timers).
# Run from the repository root: core/ci/tsan.sh   (exit status non-zero on failure)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${TSAN_JOBS:-6}"
cmake -S "$root" -B "$build" -G Ninja -DCORVANE_WERROR=ON -DCORVANE_SANITIZE=OFF \
  -DCORVANE_BUILD_BENCH=OFF -DCORVANE_BUILD_APPS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan" \
  -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j "$jobs" --target corvane_core_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  timeout 540 "$build/core/corvane_core_tests" --gtest_brief=1
