#!/usr/bin/python3
"""Times shapely on the clip benchmark's inputs (a JSON file of cases) and
prints {"name": seconds per operation, ...}. Input repair is not timed."""
import json
import sys
import time

try:
    from shapely.geometry import Polygon
except ImportError:
    print(json.dumps({"error": "python3-shapely is missing"}))
    sys.exit(0)


def timed(fn, min_time):
    runs, start = 0, time.perf_counter()
    while True:
        fn()
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed >= min_time:
            return elapsed / runs


def main():
    job = json.load(open(sys.argv[1]))
    min_time = job["min_time"]
    out = {}
    for case in job["cases"]:
        a = Polygon(case["subject"])
        if not a.is_valid:
            a = a.buffer(0)
        if case["op"] == "offset":
            res = case["resolution"]
            out[case["name"]] = timed(lambda: a.buffer(case["delta"], resolution=res), min_time)
            continue
        b = Polygon(case["clip"])
        if not b.is_valid:
            b = b.buffer(0)
        fn = a.intersection if case["op"] == "intersection" else a.union
        out[case["name"]] = timed(lambda: fn(b), min_time)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
