#!/usr/bin/env bash
# Builds the network fuzz targets with clang (libFuzzer, ASan, UBSan) and runs
# each for a while on a copy of its corpus; new crashing inputs are left in
# the build folder. Run from the repository root:
#   net/fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCORVANE_WERROR=OFF -DCORVANE_SANITIZE=ON \
  -DCORVANE_BUILD_BENCH=OFF -DCORVANE_BUILD_APPS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 6 --target corvane_net_fuzz_unpack corvane_net_fuzz_decode corvane_net_fuzz_frames
for t in unpack decode frames; do
  work="$build/net-fuzz-$t"
  mkdir -p "$work/corpus"
  cp -n "$root/net/fuzz/corpus/$t/"* "$work/corpus/" 2>/dev/null || true
  (cd "$work" && "$build/net/fuzz/corvane_net_fuzz_$t" -max_total_time="$seconds" -max_len=70000 corpus)
done
