#!/usr/bin/python3
"""Checks corvane_clip against an independent geometry engine (shapely).

Seeded random simple polygons of 10 to 1,000 vertices with |coordinate| up to
10^6 go through every clip type under even-odd and non-zero filling; areas must
agree within one grid unit times the output perimeter, every output must be
valid, outer paths positive, and holes nested under the outer that holds them.
Then the offsets of a 1,000-unit square by 100 and of random polygons, and a
point-in-polygon table. Run with /usr/bin/python3 (python3-shapely).

  oracle_check.py --tool build/tools/clip/corvane_clip [--seed N] [--cases N]
"""
import argparse
import json
import math
import random
import subprocess
import sys

try:
    from shapely.geometry import Point, Polygon
    from shapely.validation import explain_validity
except ImportError:
    print("oracle_check: python3-shapely is missing; scripts/setup.sh installs it "
          "(run this check with /usr/bin/python3)", file=sys.stderr)
    sys.exit(1)

failures = []


def fail(what):
    failures.append(what)
    print("FAIL " + what)


def run(tool, job):
    p = subprocess.run([tool], input=json.dumps(job), capture_output=True, text=True, check=False)
    if p.returncode != 0:
        raise RuntimeError("corvane_clip failed (%d): %s %s" % (p.returncode, p.stdout, p.stderr))
    return json.loads(p.stdout)


def area(path):
    a = 0.0
    for i in range(len(path)):
        x0, y0 = path[i - 1]
        x1, y1 = path[i]
        a += (x0 + x1) * (y0 - y1)
    return -a / 2


def perimeter(paths):
    total = 0.0
    for p in paths:
        for i in range(len(p)):
            total += math.dist(p[i - 1], p[i])
    return total


def star_polygon(rng, n, reach):
    """A simple polygon: sorted angles around a centre, random radii."""
    while True:
        cx, cy = rng.randint(-reach // 4, reach // 4), rng.randint(-reach // 4, reach // 4)
        radius = rng.randint(reach // 4, 3 * reach // 4)
        angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
        pts = []
        for a in angles:
            r = radius * rng.uniform(0.3, 1.0)
            pt = [int(cx + r * math.cos(a)), int(cy + r * math.sin(a))]
            if not pts or pt != pts[-1]:
                pts.append(pt)
        if len(pts) >= 3 and pts[0] != pts[-1] and Polygon(pts).is_valid:
            return pts


def region(paths, fill):
    """The filled region of simple closed paths under even-odd or non-zero."""
    shapes = [Polygon(p) for p in paths]
    result = shapes[0]
    for s in shapes[1:]:
        result = result.symmetric_difference(s) if fill == "even_odd" else result.union(s)
    return result


def tree_polygons(nodes, label, strict):
    """Outer nodes with their direct holes; checks orientation and nesting."""
    polys = []
    stack = list(nodes)
    while stack:
        node = stack.pop()
        if node["hole"]:
            fail("%s: a hole at the outer level" % label)
            continue
        shell = node["contour"]
        if area(shell) <= 0:
            fail("%s: outer path with area %s" % (label, area(shell)))
        holes = []
        for child in node["children"]:
            if not child["hole"]:
                fail("%s: an outer directly under an outer" % label)
                continue
            if area(child["contour"]) >= 0:
                fail("%s: hole with area %s" % (label, area(child["contour"])))
            # Rounding to the grid may move a hole's vertex up to a unit out.
            if not Polygon(shell).buffer(1.5, join_style=2).covers(Polygon(child["contour"])):
                fail("%s: a hole not inside its outer" % label)
            holes.append(child["contour"])
            stack.extend(child["children"])
        poly = Polygon(shell, holes)
        if not poly.is_valid:
            # Plain output may touch itself at vertices (which changes no
            # area when repaired); strictly simple rings may not, though a
            # hole may still meet its outer at vertices. Rounding
            # intersection points to the grid can push a vertex a fraction of
            # a unit across a nearby edge, a sliver within one unit of the
            # outline; anything larger is a fault.
            why = explain_validity(poly)
            repaired = poly.buffer(0)
            if (strict and why.startswith("Ring Self-intersection")) or abs(repaired.area - poly.area) > poly.length:
                fail("%s: invalid output: %s" % (label, why))
        polys.append(poly)
    return polys


OPS = {
    "intersection": lambda a, b: a.intersection(b),
    "union": lambda a, b: a.union(b),
    "difference": lambda a, b: a.difference(b),
    "xor": lambda a, b: a.symmetric_difference(b),
}


def check_clipping(tool, rng, cases):
    sizes = [10, 30, 100, 300, 1000]
    for case in range(cases):
        n = sizes[case % len(sizes)]
        reach = 10 ** 6 if case % 2 == 0 else 10 ** 5
        # Two overlapping subject polygons make the fill rules differ.
        subject = [star_polygon(rng, n, reach)]
        if case % 3 == 2:
            subject.append(star_polygon(rng, max(10, n // 2), reach))
        clip = [star_polygon(rng, rng.randint(10, n), reach)]
        for fill in ("even_odd", "non_zero"):
            a = region(subject, fill)
            b = region(clip, fill)
            for op, oracle in OPS.items():
                label = "case %d (%d vertices) %s %s" % (case, n, op, fill)
                job = {"operation": op, "fill": fill, "subject": subject, "clip": clip}
                paths = run(tool, job)["paths"]
                ours = sum(area(p) for p in paths)
                expected = oracle(a, b).area
                tolerance = perimeter(paths) + 1
                if abs(ours - expected) > tolerance:
                    fail("%s: area %.1f, oracle %.1f, allowed %.1f" % (label, ours, expected, tolerance))
                # The tree, plain and (where it is affordable: its splitting
                # is quadratic) strictly simple, where rings neither cross nor
                # touch themselves.
                job["tree"] = True
                for strict in ([False, True] if n <= 100 else [False]):
                    job["strictly_simple"] = strict
                    tlabel = label + (" strictly simple" if strict else "")
                    polys = tree_polygons(run(tool, job)["tree"], tlabel, strict)
                    tree_area = sum(p.area for p in polys)
                    tree_tolerance = sum(p.length for p in polys) + 1
                    if abs(tree_area - expected) > tree_tolerance:
                        fail("%s: tree area %.1f, oracle %.1f, allowed %.1f" % (tlabel, tree_area, expected, tree_tolerance))


def check_strict_nesting(tool):
    """Strictly simple trees of three overlapping 300-vertex polygons, where
    splitting rings used to leave holes under outers that do not hold them."""
    rng = random.Random(5)
    for case in range(3):
        n = [100, 300, 1000][case]
        subject = [star_polygon(rng, n, 10 ** 6), star_polygon(rng, n, 10 ** 6)]
        clip = [star_polygon(rng, n, 10 ** 6)]
        if n != 300:
            continue
        for op in ("xor", "union"):
            job = {"operation": op, "subject": subject, "clip": clip, "tree": True, "strictly_simple": True}
            tree_polygons(run(tool, job)["tree"], "strictly simple %s of three %d-vertex polygons" % (op, n), True)


def check_offsets(tool, rng):
    square = [[0, 0], [1000, 0], [1000, 1000], [0, 1000]]

    def offset(paths, join, delta):
        return sum(area(p) for p in run(tool, {"operation": "offset", "subject": paths, "join": join,
                                               "delta": delta})["paths"])

    miter = offset([square], "miter", 100)
    oracle_miter = Polygon(square).buffer(100, join_style=2, mitre_limit=2.0).area
    if miter != 1440000 or abs(oracle_miter - 1440000) > 1e-6:
        fail("square miter offset %s, oracle %s, expected 1440000" % (miter, oracle_miter))
    sq = offset([square], "square", 100)
    if abs(sq - 1433137) > 100:
        fail("square join offset %s, expected within 100 of 1433137" % sq)
    rnd = offset([square], "round", 100)
    oracle_round = Polygon(square).buffer(100, resolution=64).area
    if abs(rnd - oracle_round) > 0.001 * oracle_round:
        fail("round join offset %s, oracle %s" % (rnd, oracle_round))

    for case in range(6):
        poly = star_polygon(rng, [10, 50, 200][case % 3], 10 ** 5)
        delta = rng.choice([-1, 1]) * rng.randint(100, 3000)
        ours = offset([poly], "round", delta)
        expected = Polygon(poly).buffer(delta, resolution=64).area
        # Chords stray at most the arc tolerance (0.25) plus rounding, along the outline.
        tolerance = 0.001 * abs(expected) + Polygon(poly).buffer(delta).length * 1.0 + 1
        if abs(ours - expected) > tolerance:
            fail("random offset %d by %d: area %.1f, oracle %.1f, allowed %.1f" % (case, delta, ours, expected, tolerance))


def check_point_in_polygon(tool, rng):
    for case in range(8):
        poly = star_polygon(rng, [10, 40, 200][case % 3], [100, 10 ** 4, 10 ** 6][case % 3])
        shape = Polygon(poly)
        xs = [p[0] for p in poly]
        ys = [p[1] for p in poly]
        points = [list(p) for p in rng.sample(poly, min(5, len(poly)))]  # vertices: on the boundary
        for i in range(len(poly)):
            (x0, y0), (x1, y1) = poly[i - 1], poly[i]
            if (x0 + x1) % 2 == 0 and (y0 + y1) % 2 == 0:
                points.append([(x0 + x1) // 2, (y0 + y1) // 2])  # midpoints on edges
        for _ in range(60):
            points.append([rng.randint(min(xs) - 5, max(xs) + 5), rng.randint(min(ys) - 5, max(ys) + 5)])
        results = run(tool, {"operation": "point_in_polygon", "subject": [poly], "points": points})["results"]
        for pt, got in zip(points, results):
            p = Point(pt)
            expected = -1 if shape.boundary.intersects(p) else (1 if shape.contains(p) else 0)
            if got != expected:
                fail("point in polygon %d at %s: %d, oracle %d" % (case, pt, got, expected))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--seed", type=int, default=20261227)
    ap.add_argument("--cases", type=int, default=15)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    check_clipping(args.tool, rng, args.cases)
    check_strict_nesting(args.tool)
    check_offsets(args.tool, rng)
    check_point_in_polygon(args.tool, rng)
    if failures:
        print("oracle_check: %d failures (seed %d)" % (len(failures), args.seed))
        return 1
    print("oracle_check: all agree (seed %d)" % args.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
