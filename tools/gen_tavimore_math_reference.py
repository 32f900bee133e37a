#!/usr/bin/python3
"""Writes the reference values of the classic plot program's number formats and spline, for
classic_plot/tests/tavimore_macros_math_test.cpp:

- "determ" rows: a single-precision value x, a digit count ndig and the decimals ndec it
  needs, transcribed in numpy float32: the fraction of |x| in double precision, scaled by
  10**ndig and rounded to numpy.float32, then to the nearest whole number (halves away from
  zero); ndec = ndig minus the zeros at the right of that number written in ndig columns.
- "spline" rows: curves (x, y) and the clamped cubic spline of scipy.interpolate.CubicSpline
  whose end slopes are the slopes of the end intervals (bc_type ((1, s1), (1, sn))): its
  second derivatives at the nodes ("y2") and its values at points between them ("at").

Values are written with 9 significant digits (x exactly as a float32). Run with Debian's
/usr/bin/python3 from any directory (python3-numpy and python3-scipy installed):

    /usr/bin/python3 tools/gen_tavimore_math_reference.py

Output: classic_plot/tests/data/math_reference.tsv.
"""
import math
import os

import numpy
from scipy.interpolate import CubicSpline

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "classic_plot", "tests", "data", "math_reference.tsv")


def determ_format(x, ndig):
    ax = float(abs(numpy.float32(x)))
    fraction = ax - math.trunc(ax)
    p = float(numpy.float32(fraction * 10.0**ndig))
    q = int(math.floor(abs(p) + 0.5)) * (1 if p >= 0 else -1)
    if q == 0:
        return 0
    text = str(q).rjust(ndig)
    if len(text) > ndig:
        text = "*" * ndig
    zeros = len(text) - len(text.rstrip("0"))
    return ndig - zeros


def main():
    rng = numpy.random.default_rng(20261228)
    values = [0.3, 1.5406, 0.05, 10.0, 2.5, 12.75, -3.25, 0.0, 100.0, 0.125, 1.0e-5, 123.456, 0.999999]
    for decimals in range(0, 6):
        values += [round(float(v), decimals) for v in rng.uniform(-1000, 1000, 12)]
    rows = []
    for v in values:
        x = numpy.float32(v)
        for ndig in (4, 8):
            rows.append("determ\t%.9g\t%d\t%d" % (x, ndig, determ_format(x, ndig)))
    curves = [
        ("parabola", [0.0, 1.0, 2.0, 3.0], [0.0, 1.0, 4.0, 9.0]),
        ("peak", [10.0, 10.5, 11.2, 11.6, 12.0, 12.9, 13.5, 14.0],
         [5.0, 8.0, 40.0, 95.0, 60.0, 12.0, 6.0, 5.5]),
    ]
    for name, xs, ys in curves:
        xs32 = numpy.array(xs, dtype=numpy.float32).astype(float)
        ys32 = numpy.array(ys, dtype=numpy.float32).astype(float)
        s1 = (ys32[1] - ys32[0]) / (xs32[1] - xs32[0])
        sn = (ys32[-1] - ys32[-2]) / (xs32[-1] - xs32[-2])
        spline = CubicSpline(xs32, ys32, bc_type=((1, s1), (1, sn)))
        rows.append("curve\t%s\t%s\t%s" % (name, " ".join("%.9g" % v for v in xs32), " ".join("%.9g" % v for v in ys32)))
        rows.append("y2\t%s\t%s" % (name, " ".join("%.9g" % v for v in spline(xs32, 2))))
        between = [(a + b) / 2 for a, b in zip(xs32[:-1], xs32[1:])] + [xs32[0] + 0.1]
        rows.append("at\t%s\t%s\t%s" % (name, " ".join("%.9g" % v for v in between),
                                        " ".join("%.9g" % v for v in spline(between))))
    with open(OUT, "w") as out:
        out.write("# made by tools/gen_tavimore_math_reference.py (numpy float32, scipy CubicSpline)\n")
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
