#!/usr/bin/env bash
# Builds the network fuzz targets with clang (libFuzzer, ASan, UBSan) straight
# from the sources they need, and runs each for a while on a copy of its
# corpus; new crashing inputs are left in the build folder. Run from the
# repository root:
#   net/fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
mkdir -p "$build"
cxx="${FUZZ_CXX:-clang++}"
sources=(
  net/fuzz/fuzz_entries.cpp net/package_coder.cpp net/pack_msg.cpp net/protocol.cpp net/protocol_base.cpp
  net/sproto_pack.cpp net/sproto_type.cpp net/sproto_type_base.cpp
  core/memory_pool.cpp platform/base/statics.cpp platform/base/type_registry.cpp
)
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -ffp-contract=off -I"$root" -DASIO_STANDALONE
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
for t in unpack decode frames; do
  (cd "$root" && "$cxx" "${flags[@]}" "net/fuzz/fuzz_$t.cpp" "${sources[@]}" -o "$build/corvane_net_fuzz_$t" -lpthread)
done
for t in unpack decode frames; do
  work="$build/net-fuzz-$t"
  mkdir -p "$work/corpus"
  cp -n "$root/net/fuzz/corpus/$t/"* "$work/corpus/" 2>/dev/null || true
  (cd "$work" && "$build/corvane_net_fuzz_$t" -max_total_time="$seconds" -max_len=70000 corpus)
done
