#!/usr/bin/python3
"""Seeded checks of the polygon tools against shapely, through the probe.

    /usr/bin/python3 oracle_check.py path/to/corvane_physics_probe

Exits 1 with a message per failed check (or when shapely is missing)."""
import json
import math
import random
import subprocess
import sys

try:
    from shapely.geometry import LineString, MultiPoint, Polygon
    from shapely.ops import unary_union
except ImportError:
    print("oracle_check: python3-shapely is missing (scripts/setup.sh installs it)")
    sys.exit(1)


class ProbeProcess:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def call(self, name, *args):
        self.proc.stdin.write(json.dumps({"call": name, "args": list(args)}) + "\n")
        self.proc.stdin.flush()
        answer = json.loads(self.proc.stdout.readline())
        if "error" in answer:
            raise RuntimeError(f"{name}: {answer['error']}")
        return answer["result"]

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=60)


failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def grid(v):
    # Multiples of 1/1024 convert to Fixed exactly.
    return round(v * 1024) / 1024


def star(rng, n, scale):
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    pts = []
    for a in angles:
        r = scale * rng.uniform(0.5, 1.0)
        p = [grid(r * math.cos(a)), grid(r * math.sin(a))]
        if not pts or p != pts[-1]:
            pts.append(p)
    return pts if Polygon(pts).is_valid else star(rng, n, scale)


def signed_area(pts):
    return sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1]
               for i in range(len(pts))) / 2


def is_convex_ccw(pts):
    n = len(pts)
    for i in range(n):
        a, b, c = pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        if (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]) < -1e-12:
            return False
    return signed_area(pts) > 0


def same_region(pieces, outline, holes, tolerance, label):
    target = Polygon(outline, holes)
    union = unary_union([Polygon(p) for p in pieces])
    diff = union.symmetric_difference(target).area
    overlap = sum(Polygon(p).area for p in pieces) - union.area
    check(diff <= tolerance, f"{label}: symmetric difference {diff:.3g}")
    check(overlap <= tolerance, f"{label}: pieces overlap by {overlap:.3g}")


def main():
    probe = ProbeProcess(sys.argv[1])
    rng = random.Random(20261227)

    # The L given clockwise: two convex counter-clockwise pieces making up the L.
    l_shape = [[0, 0], [2, 0], [2, 1], [1, 1], [1, 2], [0, 2]]
    pieces = probe.call("Triangulate.ConvexPartition", l_shape[::-1], "Bayazit")
    check(len(pieces) == 2, f"L: {len(pieces)} pieces")
    check(all(is_convex_ccw(p) for p in pieces), "L: a piece is not convex counter-clockwise")
    check(abs(sum(signed_area(p) for p in pieces) - 3) < 1e-9, "L: areas do not sum to 3")
    same_region(pieces, l_shape, [], 1e-6, "L")

    for case in range(24):
        n = rng.randint(20, 300)
        outline = star(rng, n, 10.0)
        n = len(outline)
        area = Polygon(outline).area
        label = f"star {case} ({n} vertices)"

        for algorithm in ("Bayazit", "Earclip"):
            # Tolerance 0: ear clipping would otherwise drop nearly collinear corners on purpose.
            pieces = probe.call("Triangulate.ConvexPartition", outline, algorithm, True, 0)
            check(all(is_convex_ccw(p) and len(p) <= 64 for p in pieces), f"{label} {algorithm}: bad piece")
            same_region(pieces, outline, [], 1e-6 * area, f"{label} {algorithm}")

        ear = probe.call("Vertices.Triangulate", outline, "CounterClockwise")
        check(len(ear["indices"]) == 3 * (n - 2), f"{label} ear clipping: {len(ear['indices']) // 3} triangles")
        tri_area = sum(signed_area([ear["vertices"][i] for i in ear["indices"][t:t + 3]])
                       for t in range(0, len(ear["indices"]), 3))
        check(abs(tri_area - area) <= 1e-9 * area, f"{label} ear clipping: area {tri_area} against {area}")

        flip = probe.call("FlipcodeDecomposer.ConvexPartition", outline)
        check(len(flip) == n - 2, f"{label} Flipcode: {len(flip)} triangles")
        check(abs(sum(signed_area(t) for t in flip) - area) <= 1e-9 * area, f"{label} Flipcode: area")

        # Delaunay sweep with a hole around the centre.
        hole = [[grid(2 * math.cos(a)), grid(2 * math.sin(a))] for a in
                sorted(rng.uniform(0, 2 * math.pi) for _ in range(rng.randint(3, 12)))]
        hole = [p for i, p in enumerate(hole) if i == 0 or p != hole[i - 1]]
        if not Polygon(hole).is_valid or len(hole) < 3:
            hole = [[-1, -1], [1, -1], [1, 1], [-1, 1]]
        triangles = probe.call("CDTDecomposer.ConvexPartition", {"outline": outline, "holes": [hole]})
        total = n + len(hole)
        check(len(triangles) == total + 2 - 2, f"{label} Delaunay: {len(triangles)} triangles for {total} + hole")
        same_region(triangles, outline, [hole], 1e-6 * area, f"{label} Delaunay")
        check_delaunay(triangles, outline, hole, label)

        # Hulls against the oracle's, as vertex sets.
        cloud = [[grid(rng.uniform(-10, 10)), grid(rng.uniform(-10, 10))] for _ in range(rng.randint(10, 200))]
        expected = set(map(tuple, list(MultiPoint([tuple(p) for p in cloud]).convex_hull.exterior.coords)[:-1]))
        for hull in ("GiftWrap", "ChainHull"):
            got = set(map(tuple, probe.call(hull + ".GetConvexHull", cloud)))
            check(got == expected, f"{label} {hull}: {sorted(got ^ expected)}")
        star_hull = set(map(tuple, list(Polygon(outline).convex_hull.exterior.coords)[:-1]))
        got = set(map(tuple, probe.call("Melkman.GetConvexHull", outline)))
        check(got == star_hull, f"{label} Melkman: {sorted(got ^ star_hull)}")

        # Douglas-Peucker: a subset of the input within the tolerance.
        tolerance = rng.choice([0.05, 0.2, 1.0])
        simple = probe.call("SimplifyTools.DouglasPeuckerSimplify", outline, tolerance)
        check(set(map(tuple, simple)) <= set(map(tuple, outline)), f"{label} Douglas-Peucker: new points")
        distance = LineString(outline).hausdorff_distance(LineString(simple))
        check(distance <= tolerance + 1e-6, f"{label} Douglas-Peucker: Hausdorff {distance} > {tolerance}")

    # Clipping two overlapping stars against the oracle's boolean operations.
    clip_runs = [0]
    for case in range(12):
        a = star(rng, rng.randint(5, 40), 10.0)
        dx, dy = rng.uniform(-6, 6), rng.uniform(-6, 6)
        b = [[grid(x + dx), grid(y + dy)] for x, y in star(rng, rng.randint(5, 40), 8.0)]
        pa, pb = Polygon(a), Polygon(b)
        if not pb.is_valid:
            continue
        for kind, expected in (("Intersect", pa.intersection(pb)), ("Union", pa.union(pb)),
                               ("Difference", pa.difference(pb))):
            answer = probe.call("SimplicalChainClipper." + kind, a, b)
            clip_runs[0] += 1
            label = f"clip {case} {kind}"
            if answer["error"] != "None":
                failures.append(f"{label}: {answer['error']}")
                continue
            # Outlines may nest (a hole comes out clockwise): signed areas add up.
            got = sum(signed_area(p) for p in answer["pieces"])
            check(abs(got - expected.area) <= 1e-6 * max(1.0, pa.area), f"{label}: area {got} against {expected.area}")

    probe.close()
    for f in failures:
        print("FAIL", f)
    check(clip_runs[0] >= 18, f"only {clip_runs[0]} clipping cases ran")
    print(f"oracle_check: {len(failures)} failures ({clip_runs[0]} clipping cases)")
    return 1 if failures else 0


def check_delaunay(triangles, outline, hole, label):
    constrained = set()
    for ring in (outline, hole):
        for i in range(len(ring)):
            a, b = tuple(ring[i]), tuple(ring[(i + 1) % len(ring)])
            constrained.add(frozenset((a, b)))
    owners = {}
    for t in triangles:
        pts = [tuple(p) for p in t]
        for k in range(3):
            edge = frozenset((pts[(k + 1) % 3], pts[(k + 2) % 3]))
            owners.setdefault(edge, []).append((pts, pts[k]))
    bad = 0
    for edge, sides in owners.items():
        if edge in constrained or len(sides) != 2:
            continue
        (tri, _), (_, opposite) = sides
        if in_circle(tri, opposite):
            bad += 1
    check(bad == 0, f"{label} Delaunay: {bad} interior edges fail the empty-circumcircle test")


def in_circle(tri, d):
    (ax, ay), (bx, by), (cx, cy) = tri
    adx, ady, bdx, bdy, cdx, cdy = ax - d[0], ay - d[1], bx - d[0], by - d[1], cx - d[0], cy - d[1]
    det = ((adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy)
           + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady))
    scale = max(abs(v) for v in (adx, ady, bdx, bdy, cdx, cdy)) ** 4
    # Strictly inside, beyond what rounding the circle test could explain.
    return det > 1e-9 * scale


if __name__ == "__main__":
    sys.exit(main())
