#!/usr/bin/env bash
# Runs the whole test suite many times while busy processes compete for the
# CPU, to shake out tests that race. Prints every failing test with the run it
# failed in and exits non-zero when any failed.
#   scripts/stress.sh [runs, default 20] [busy processes, default: the core count]
#   BUILD_DIR=build-asan CTEST_ARGS="-R Loading" JOBS=4 scripts/stress.sh 100 8
# The build folder (BUILD_DIR, default build/) must be built already.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-20}"
busy="${2:-$(nproc)}"
build="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"
[ -f "$build/CTestTestfile.cmake" ] || { echo "stress: $build is not a build folder" >&2; exit 2; }

pids=()
stop_load() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap stop_load EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  pids+=("$!")
done

log="$(mktemp)"
failures=0
for run in $(seq "$runs"); do
  # shellcheck disable=SC2086
  if ! ctest --test-dir "$build" -j "$jobs" --timeout 600 ${CTEST_ARGS:-} >"$log" 2>&1; then
    failures=$((failures + 1))
    grep -E '^[[:space:]]*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)' "$log" |
      sed "s/^/stress: run $run: /" || true
  fi
done
rm -f "$log"
echo "stress: $runs runs under $busy busy processes, $failures with failures"
[ "$failures" -eq 0 ]
