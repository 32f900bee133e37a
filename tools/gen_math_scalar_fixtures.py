#!/usr/bin/python3
"""Reference values for the degree trigonometry, Bessel functions and integer functions of
murv_math_general, from SciPy (scipy.special.cosdg/sindg/tandg/jv), mpmath (the arc
functions and the two-argument arc tangent, in 40 digits and rounded once to double, so
that they do not depend on the processor as numpy's vectorised ones do) and Python's math
module (factorial, gcd, lcm).

Run with Debian's /usr/bin/python3 (python3-scipy, python3-numpy, python3-mpmath); writes
murvlib/tests/data/math_scalar_trig.tsv, math_scalar_bessel.tsv and math_scalar_integer.tsv.
Arguments are single-precision values written with 9 significant digits, so they read back
exactly; references are computed at those exact values in double precision.
"""
import math
import os

import mpmath
import numpy as np
from scipy import special

mpmath.mp.dps = 40

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "murvlib", "tests", "data")


def f32(x):
    return float(np.float32(x))


def fmt(x):
    return "%.17g" % x


def arg(x):
    return "%.9g" % x


# The arc functions at the exact double x, in degrees (or radians), correctly rounded.
def acosd(x):
    return float(mpmath.degrees(mpmath.acos(x)))


def asind(x):
    return float(mpmath.degrees(mpmath.asin(x)))


def atand(x):
    return float(mpmath.degrees(mpmath.atan(x)))


def atan2(y, x):
    return mpmath.atan2(y, x)


def trig_rows():
    rows = []
    angles = [f32(a) for a in (0, 1, 15, 30, 45, 60, 89.5, 90, 120, 135, 179, 180, 181.25, 270,
                                359.9, 360, 720.5, -30, -45, -135.7, 1e-3, 33.333, 1000.125, -7200.5)]
    for a in angles:
        rows.append(("cosd", arg(a), "0", fmt(special.cosdg(a))))
        rows.append(("sind", arg(a), "0", fmt(special.sindg(a))))
        if abs(math.remainder(a, 180.0)) != 90.0:
            rows.append(("tand", arg(a), "0", fmt(special.tandg(a))))
    xs = [f32(x) for x in (-1, -0.999, -0.75, -0.5, -0.123, 0, 1e-4, 0.25, 0.5, 0.7071068, 0.866, 0.9999, 1)]
    for x in xs:
        rows.append(("acosd", arg(x), "0", fmt(acosd(x))))
        rows.append(("asind", arg(x), "0", fmt(asind(x))))
    for x in [f32(v) for v in (-1e6, -57.3, -1, -0.3, 0, 0.01, 0.5, 1, 2, 1e3)]:
        rows.append(("atand", arg(x), "0", fmt(atand(x))))
    pts = [(1, -1), (-1, -1), (1, 1), (-1, 1), (0, -1), (0.5, 2), (-3, 0.25), (2, 0), (-2, 0), (1e-3, -7)]
    for y, x in pts:
        y, x = f32(y), f32(x)
        rows.append(("atan2d", arg(y), arg(x), fmt(float(mpmath.degrees(atan2(y, x))))))
        # rtan: angle of (x, y) in radians, 0 when both lie below 1e-5
        rows.append(("rtan", arg(y), arg(x), fmt(float(atan2(y, x)))))
    # rtan_sp exactly: a float32 model of its steps (divisions and arc tangents in double,
    # the arc tangent, pi/2 minus it and pi minus that each rounded to float32).
    for y, x in [(1, 0.67079705), (1, 0.800943851), (-1, -0.86515528), (0.3, -0.2), (-2.5, 0.7),
                 (0.123, 0.456), (-7, -3), (5, -6), (1e-6, 0.5), (3, 3)]:
        y, x = f32(y), f32(x)
        rows.append(("rtan_sp", arg(y), arg(x), arg(rtan_sp_model(y, x))))
    return rows


def rtan_sp_model(y, x):
    if abs(x) < 1e-5:
        if abs(y) < 1e-5:
            return 0.0
        a = np.float32(math.pi / 2)
    else:
        if abs(x) > abs(y):
            f = np.float32(math.atan(abs(y) / abs(x)))
        else:
            f = np.float32(math.atan(abs(x) / abs(y)))
            f = np.float32(math.pi / 2 - float(f))
        a = np.float32(math.pi - float(f)) if x < 0 else f
    return float(-a if y < 0 else a)


def bessel_rows():
    rows = []
    xs = [0, 9e-6, 1e-4, 0.1, 0.5, 1, 2, 2.404825, 3, -3, 5, -5, 7.5, 7.999, 8, 8.001, 10, -10, 15.5, 20, 30, 50]
    for n in (0, 1, 2, 3, 5, 10, 20):
        for x in xs:
            x = f32(x)
            rows.append((str(n), arg(x), fmt(float(special.jv(n, x)))))
    # Very small arguments, far below the order (values near the bottom of the float range).
    for n in (2, 3, 5, 10):
        for x in (3e-7, 1e-9, -1e-12, 1e-15):
            x = f32(x)
            rows.append((str(n), arg(x), fmt(float(special.jv(n, x)))))
    return rows


def integer_rows():
    rows = []
    for n in range(0, 13):
        rows.append(("factorial", str(n), "0", str(math.factorial(n))))
        if n > 0:
            rows.append(("factorial", str(-n), "0", str(math.factorial(n))))
    pairs = [(12, 8), (5, 3), (7, 7), (4, 6), (2, 3), (7, 14), (1, 9), (360, 84), (97, 89), (1024, 48),
             (6, 35), (121, 11), (30030, 7429), (2, 2), (9, 1), (65536, 3), (99991, 7)]
    for a, b in pairs:
        rows.append(("pgcd", str(a), str(b), str(math.gcd(a, b))))
        rows.append(("ppcm", str(a), str(b), str(math.lcm(a, b))))
    return rows


def write(name, header, rows):
    path = os.path.join(OUT, name)
    with open(path, "w") as f:
        f.write("# " + header + "\n")
        for r in rows:
            f.write("\t".join(r) + "\n")
    print(path, len(rows))


if __name__ == "__main__":
    write("math_scalar_trig.tsv", "function\targ1\targ2\treference (scipy.special.*dg, mpmath arc functions; rtan_sp: exact float32 model)", trig_rows())
    write("math_scalar_bessel.tsv", "order\tx\tJn(x) (scipy.special.jv)", bessel_rows())
    write("math_scalar_integer.tsv", "function\ta\tb\tresult (Python math.factorial, gcd, lcm)", integer_rows())
