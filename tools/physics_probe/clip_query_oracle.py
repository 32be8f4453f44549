#!/usr/bin/python3
"""Seeded checks of the clip queries against shapely, through the probe.

    /usr/bin/python3 clip_query_oracle.py path/to/corvane_physics_probe

Targets hold 1 to 5 disjoint convex fixtures; queries are random rectangles
and 12-point circles. The overlap pieces must match shapely's intersection
(areas within 1e-3) and the hit point must match the hit rule applied to
shapely's pieces. Exits 1 with a message per failed check."""
import json
import math
import random
import subprocess
import sys

try:
    from shapely.geometry import Polygon
    from shapely.ops import unary_union
except ImportError:
    print("clip_query_oracle: python3-shapely is missing (scripts/setup.sh installs it)")
    sys.exit(1)

failures = []


def fail(message):
    failures.append(message)
    print("FAIL", message)


def ask(proc, name, *args):
    proc.stdin.write(json.dumps({"call": name, "args": list(args)}) + "\n")
    proc.stdin.flush()
    answer = json.loads(proc.stdout.readline())
    if "error" in answer:
        raise RuntimeError(f"{name}: {answer['error']}")
    return answer["result"]


def convex_fixture(rng, cx, cy, size):
    """A convex polygon (counter-clockwise) inside the square of side size around (cx, cy)."""
    n = rng.randint(3, 7)
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    r = size / 2 * rng.uniform(0.5, 1.0)
    pts = [[round(cx + r * math.cos(a), 3), round(cy + r * math.sin(a), 3)] for a in angles]
    poly = Polygon(pts)
    if not poly.is_valid or poly.area < 0.05 * size * size:
        return [[cx - r, cy - r], [cx + r, cy - r], [cx + r, cy + r], [cx - r, cy + r]]
    return pts


def mean_of_vertices(poly):
    """Vertex mean of a piece without its closing point and collinear vertices."""
    pts = list(poly.exterior.coords)[:-1]
    kept = []
    for i, p in enumerate(pts):
        a, b = pts[i - 1], pts[(i + 1) % len(pts)]
        cross = (p[0] - a[0]) * (b[1] - a[1]) - (p[1] - a[1]) * (b[0] - a[0])
        if abs(cross) > 1e-7 and math.dist(p, a) > 1e-6:
            kept.append(p)
    pts = kept or pts
    return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts))


def hit_rule(centres, start_x, end_x):
    """Nearest centre beyond start towards the target, else the mean, else (0, 0)."""
    if not centres:
        return (0.0, 0.0)
    if end_x < start_x:
        left = [c for c in centres if c[0] < start_x]
        if left:
            return max(left, key=lambda c: c[0])
    else:
        right = [c for c in centres if c[0] > start_x]
        if right:
            return min(right, key=lambda c: c[0])
    return (sum(c[0] for c in centres) / len(centres), sum(c[1] for c in centres) / len(centres))


def main():
    proc = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    rng = random.Random(2026)
    checked = 0
    overlapping = 0
    for case in range(300):
        count = rng.randint(1, 5)
        fixtures = [convex_fixture(rng, 3 * i, rng.uniform(-1, 1), 2.5) for i in range(count)]
        position = [round(rng.uniform(-2, 2), 2), round(rng.uniform(-2, 2), 2)]
        body = {"position": position, "fixtures": [{"polygon": f} for f in fixtures]}
        world = unary_union([Polygon([(x + position[0], y + position[1]) for x, y in f]) for f in fixtures])
        start = [round(rng.uniform(-6, 18), 2), 0]
        if case % 2 == 0:
            x0, y0 = rng.uniform(-4, 14), rng.uniform(-3, 2)
            x1, y1 = x0 + rng.uniform(0.3, 6), y0 + rng.uniform(0.3, 4)
            args = [x0, y0, x1, y1]
            query = Polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
            answer = ask(proc, "FSHelper.ClipRectangle", *args, body, start)
        else:
            x, y, r = rng.uniform(-3, 14), rng.uniform(-2, 2), rng.uniform(0.3, 3)
            query = Polygon([(math.cos(math.radians(30 * i)) * r + x, math.sin(math.radians(30 * i)) * r + y)
                             for i in range(12)])
            answer = ask(proc, "FSHelper.ClipCircle", x, y, r, body, start)
        expected = world.intersection(query)
        parts = [g for g in getattr(expected, "geoms", [expected]) if g.geom_type == "Polygon" and g.area > 1e-6]
        got = [Polygon(p) for p in answer["pieces"] if len(p) >= 3]
        got_areas = sorted(g.area for g in got)
        want_areas = sorted(g.area for g in parts)
        if len(got_areas) != len(want_areas) or any(abs(a - b) > 1e-3 for a, b in zip(got_areas, want_areas)):
            fail(f"case {case}: piece areas {got_areas} != {want_areas}")
            continue
        want = hit_rule([mean_of_vertices(p) for p in parts], start[0], position[0])
        hit = answer["hit"]
        if abs(hit[0] - want[0]) > 1e-3 or abs(hit[1] - want[1]) > 1e-3:
            fail(f"case {case}: hit {hit} != {want}")
            continue
        checked += 1
        overlapping += 1 if parts else 0
    proc.stdin.close()
    proc.wait(timeout=60)
    print(f"clip_query_oracle: {checked} cases agree ({overlapping} with overlap), {len(failures)} failed")
    if overlapping < 100:
        fail("too few cases with overlap to judge the hit rule")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
