#!/usr/bin/python3
"""Ear clipping through the probe against shapely's triangulation of the same
outline, in the same run. Figures are printed, never asserted.

    /usr/bin/python3 ear_clip_bench.py path/to/corvane_physics_probe

The probe's time is taken as its answer to Vertices.Triangulate minus its
answer to Vertices.GetArea on the same outline (the JSON cost of the request).
shapely 1.8 offers the Delaunay triangulation of the outline's vertices
(shapely.ops.triangulate); it is the nearest thing it has to compare with."""
import json
import math
import random
import subprocess
import sys
import time

try:
    from shapely.geometry import Polygon
    from shapely.ops import triangulate
except ImportError:
    print("ear_clip_bench: python3-shapely is missing (scripts/setup.sh installs it)")
    sys.exit(1)


def outline(n, rng):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        r = rng.uniform(50, 100)
        pts.append([round(r * math.cos(a) * 1024) / 1024, round(r * math.sin(a) * 1024) / 1024])
    return pts


def best_of(repeats, fn):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    proc = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()
        return proc.stdout.readline()

    rng = random.Random(7)
    for n in (100, 300, 1000):
        pts = outline(n, rng)
        ear = json.dumps({"call": "Vertices.Triangulate", "args": [pts, "CounterClockwise"]})
        base = json.dumps({"call": "Vertices.GetArea", "args": [pts]})
        t_ear = best_of(5, lambda: ask(ear)) - best_of(5, lambda: ask(base))
        poly = Polygon(pts)
        t_oracle = best_of(5, lambda: triangulate(poly))
        print(f"ear clipping n={n}: probe {t_ear * 1e3:.3f} ms, shapely {t_oracle * 1e3:.3f} ms, "
              f"ratio {t_ear / t_oracle:.2f}")
    proc.stdin.close()
    proc.wait(timeout=60)
    return 0


if __name__ == "__main__":
    sys.exit(main())
