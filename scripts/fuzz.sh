#!/usr/bin/env bash
# Builds the libFuzzer targets of every parser of outside bytes with clang
# (the libraries instrumented too, with ASan and UBSan) and runs each for a
# while on a copy of its committed corpus. A crash stops the script; the
# crashing input is left in the target's work folder.
#   scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found (scripts/setup.sh installs it)" >&2
  exit 1
fi
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
# Every UBSan check but -fsanitize=function, with which clang 14 cannot emit
# some coroutine frames under coverage and ASan.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_SHARED_LIBS=OFF -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCH=OFF -DCORVANE_BUILD_APPS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null

# target, then its corpus folder
targets=(
  "corvane_net_fuzz_unpack net/fuzz/corpus/unpack"
  "corvane_net_fuzz_decode net/fuzz/corpus/decode"
  "corvane_net_fuzz_frames net/fuzz/corpus/frames"
  "corvane_fuzz_manifest resources/fuzz/corpus/manifest"
  "corvane_fuzz_bundle_container resources/fuzz/corpus/bundle"
  "corvane_loading_fuzz_xxtea_decrypt loading/fuzz/corpus/xxtea_decrypt"
  "corvane_loading_fuzz_pack_index loading/fuzz/corpus/pack_index"
  "corvane_loading_fuzz_code_list loading/fuzz/corpus/code_list"
  "corvane_fuzz_helpers_text helpers/fuzz/corpus/text"
  "corvane_physics_polygon_fuzz physics/polygon/fuzz/corpus"
  "corvane_physics_clip_fuzz physics/clip/fuzz/corpus"
)
names=()
for t in "${targets[@]}"; do names+=("${t%% *}"); done
cmake --build "$build" -j "$(nproc)" --target "${names[@]}"

for t in "${targets[@]}"; do
  name="${t%% *}"
  corpus="$root/${t#* }"
  exe="$(find "$build" -name "$name" -type f -executable | head -n 1)"
  work="$build/work-$name"
  mkdir -p "$work/corpus"
  cp -n "$corpus"/* "$work/corpus/" 2>/dev/null || true
  echo "== fuzz $name for ${seconds}s"
  (cd "$work" && "$exe" -max_total_time="$seconds" -max_len=70000 -print_final_stats=1 corpus 2>&1 | tail -n 4)
done
