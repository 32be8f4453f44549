#!/usr/bin/env python3
"""An independent exact model of the Fixed rules, in Python integers.

  fixed_model.py gen OPS EXPECTED [count] [seed]
      writes random operations (plus every boundary pair) to OPS, one
      "<op> <a> [<b>]" per line, and the model's raw results to EXPECTED
  fixed_model.py check OPS ACTUAL
      recomputes every result and compares it with ACTUAL (the harness output)

Rules (raw value = number * 2^32, signed 64-bit):
  add/sub wrap modulo 2^64; mul = floor(a*b / 2^32) wrapped; div: magnitudes,
  q = floor(|a| * 2^33 / |b|), m = (q + 1) // 2, sign applied last, saturating
  to MaxValue / MinValue when q >= 2^64 or m > 2^63 - 1, zero divisor -> -1;
  neg of the lowest raw value -> MaxValue; sqrt = isqrt(a * 2^32), plus one
  when the remainder exceeds the root, negative -> error; sin, cos and atan2
  interpolate the generated tables (platform/fixed/tools/gen_tables.py).
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "platform", "fixed", "tools"))
import gen_tables  # noqa: E402

M64 = 1 << 64
MIN64 = -(1 << 63)
MAX_VALUE = (1 << 63) - 2
MIN_VALUE = MIN64 + 2
ONE = 1 << 32
PI = 0x3243F6A88
HALF_PI = PI // 2
TWO_PI = PI * 2

SIN, COS, ATAN = gen_tables.tables()
TRIG_SHIFT = gen_tables.TRIG_SHIFT
ATAN_SHIFT = gen_tables.ATAN_SHIFT


def wrap(x):
    return ((x - MIN64) % M64) + MIN64


def add(a, b):
    return wrap(a + b)


def sub(a, b):
    return wrap(a - b)


def mul(a, b):
    return wrap((a * b) >> 32)


def div(a, b):
    if b == 0:
        return -ONE
    neg = (a < 0) != (b < 0)
    q = (abs(a) << 33) // abs(b)
    m = (q + 1) // 2
    if q >= M64 or m > (1 << 63) - 1:
        return MIN_VALUE if neg else MAX_VALUE
    return -m if neg else m


def neg(a):
    return MAX_VALUE if a == MIN64 else wrap(-a)


def fabs(a):
    return neg(a) if a < 0 else a


def floor(a):
    return (a >> 32) << 32


def sqrt(a):
    if a < 0:
        return None
    n = a << 32
    r = math.isqrt(n)
    if n - r * r > r:
        r += 1
    return r


def interp(table, u, shift):
    i = u >> shift
    if i >= len(table) - 1:
        return table[-1]
    f = u & ((1 << shift) - 1)
    a = table[i]
    if f == 0:
        return a
    return a + (((table[i + 1] - a) * f) >> shift)


def sin(x):
    flip = x < 0
    u = abs(x) % TWO_PI
    if u >= PI:
        u -= PI
        flip = not flip
    if u > HALF_PI:
        u = PI - u
    v = interp(SIN, u, TRIG_SHIFT)
    return -v if flip else v


def cos(x):
    u = abs(x) % TWO_PI
    if u > PI:
        u = TWO_PI - u
    flip = False
    if u > HALF_PI:
        u = PI - u
        flip = True
    v = interp(COS, u, TRIG_SHIFT)
    return -v if flip else v


def atan2(y, x):
    if y == 0:
        return PI if x < 0 else 0
    if x == 0:
        return HALF_PI if y > 0 else -HALF_PI
    ax, ay = fabs(x), fabs(y)
    if ay <= ax:
        angle = interp(ATAN, div(ay, ax), ATAN_SHIFT)
    else:
        angle = sub(HALF_PI, interp(ATAN, div(ax, ay), ATAN_SHIFT))
    if x < 0:
        angle = sub(PI, angle)
    return neg(angle) if y < 0 else angle


BINARY = {"add": add, "sub": sub, "mul": mul, "div": div, "atan2": atan2}
UNARY = {"neg": neg, "abs": fabs, "floor": floor, "sqrt": sqrt, "sin": sin, "cos": cos,
         "toint": lambda a: a >> 32, "fromint": lambda a: wrap(a << 32)}


def evaluate(op, a, b):
    r = BINARY[op](a, b) if op in BINARY else UNARY[op](a)
    return "ERR" if r is None else str(r)


def boundary_values():
    vals = {0, 1, -1, 2, -2, 3, -3, ONE, -ONE, ONE - 1, ONE + 1, -(ONE - 1), 1 << 31, -(1 << 31),
            1 << 62, -(1 << 62), (1 << 63) - 1, MIN64, MAX_VALUE, MIN_VALUE, MIN64 + 1, MAX_VALUE - 1,
            PI, -PI, HALF_PI, -HALF_PI, TWO_PI, -TWO_PI, 0x1999999A, 0x28F5C29, 0x200, 3 * ONE,
            (1 << 63) // ONE, 0xFFFFFFFF, 0x7FFFFFFF,
            # a rounded quotient of exactly 2^63 - 1: the last one that fits
            6828124522403594239, 3179593255}
    return sorted(vals)


def random_value(rng):
    kind = rng.randrange(5)
    if kind == 0:
        return rng.randrange(MIN64, 1 << 63)                 # full range
    if kind == 1:
        return rng.randrange(MIN64, 1 << 63) >> rng.randrange(64)  # every magnitude
    if kind == 2:
        return rng.randrange(-1000, 1001) * ONE              # integers
    if kind == 3:
        return rng.randrange(-(1 << 40), 1 << 40)            # up to 256 units
    return rng.choice(boundary_values()) + rng.randrange(-3, 4)


def gen(ops_path, expected_path, count, seed):
    rng = random.Random(seed)
    names = list(BINARY) + list(UNARY)
    bounds = boundary_values()
    with open(ops_path, "w") as ops, open(expected_path, "w") as exp:
        def emit(op, a, b):
            a, b = wrap(a), wrap(b)
            ops.write("%s %d %d\n" % (op, a, b))
            exp.write(evaluate(op, a, b) + "\n")
        for op in names:
            for a in bounds:
                for b in (bounds if op in BINARY else [0]):
                    emit(op, a, b)
        for _ in range(count):
            op = rng.choice(names)
            a = random_value(rng)
            if op in ("sin", "cos") and rng.randrange(2):
                a = rng.randrange(-(64 << 32), 64 << 32)      # the useful angle range
            emit(op, wrap(a), wrap(random_value(rng)))


def check(ops_path, actual_path):
    bad = 0
    n = 0
    with open(ops_path) as ops, open(actual_path) as act:
        for line, got in zip(ops, act):
            op, a, b = line.split()
            want = evaluate(op, int(a), int(b))
            n += 1
            if want != got.strip():
                bad += 1
                if bad <= 10:
                    print("mismatch: %s -> model %s, harness %s" % (line.strip(), want, got.strip()))
    print("fixed model: %d operations, %d mismatches" % (n, bad))
    return 1 if bad else 0


def main(argv):
    if len(argv) >= 4 and argv[1] == "gen":
        count = int(argv[4]) if len(argv) > 4 else 1000000
        seed = int(argv[5]) if len(argv) > 5 else 20261227
        gen(argv[2], argv[3], count, seed)
        return 0
    if len(argv) == 4 and argv[1] == "check":
        return check(argv[2], argv[3])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
