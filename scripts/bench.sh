#!/usr/bin/env bash
# Runs every benchmark program of a build (default build/) once, briefly, and
# prints its figures. Figures are read, never asserted.
#   scripts/bench.sh [build dir] [min seconds per benchmark, default 0.01]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
min="${2:-0.01}"
status=0
while IFS= read -r exe; do
  echo "== $(basename "$exe")"
  if ! "$exe" --benchmark_min_time="$min"; then
    echo "bench: $(basename "$exe") failed"
    status=1
  fi
done < <(find "$build" -name '*_bench' -type f -executable | sort)
probe="$build/tools/physics_probe/corvane_physics_probe"
if [ -x "$probe" ]; then
  echo "== ear clipping against shapely"
  /usr/bin/python3 "$root/tools/physics_probe/ear_clip_bench.py" "$probe" || status=1
fi
exit $status
