#!/usr/bin/env bash
# Builds the given test programs under ThreadSanitizer and runs each of them.
#   scripts/tsan.sh corvane_core_tests corvane_net_tests ...
# Exit status non-zero when a build fails, a test fails or a race is reported.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${TSAN_JOBS:-$(nproc)}"
[ $# -gt 0 ] || { echo "usage: scripts/tsan.sh <test target>..." >&2; exit 2; }
cmake -S "$root" -B "$build" -G Ninja -DCORVANE_WERROR=ON -DCORVANE_SANITIZE=OFF \
  -DCORVANE_BUILD_BENCH=OFF -DCORVANE_BUILD_APPS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan" \
  -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j "$jobs" --target "$@"
for target in "$@"; do
  exe="$(find "$build" -name "$target" -type f -executable | head -n 1)"
  echo "== tsan $target"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    timeout 540 "$exe" --gtest_brief=1
done
