#!/usr/bin/python3
"""Writes the reference values of the plot program's x-space conversions, from cctbx and
numpy, for plot/tests/pelv_xspace_test.cpp:

- "tt" rows: a diffraction angle 2theta (degrees) and a wavelength (angstrom); d from
  cctbx.uctbx.two_theta_as_d, Q = 2 pi / d and s = 1 / d in numpy double precision, and the
  angle of that d again from cctbx.uctbx.d_star_sq_as_two_theta (1 / d^2);
- "tof" rows: a time of flight t (microseconds) with dtt1 and dtt2; d is the smallest
  positive root of dtt2 d^2 + dtt1 d - t = 0 from numpy.roots (t / dtt1 when dtt2 is 0).

Values are written with 17 significant digits. Run with Debian's /usr/bin/python3 from any
directory (python3-cctbx, python3-numpy installed):

    /usr/bin/python3 tools/gen_plot_xspace_reference.py

Output: plot/tests/data/xspace_reference.tsv.
"""
import math
import os

import numpy
from cctbx import uctbx
from scitbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "plot", "tests", "data", "xspace_reference.tsv")

WAVELENGTHS = [1.5406, 0.70926, 2.2897, 1.2, 0.5]
ANGLES = [3.0, 10.0, 22.5, 47.31, 90.0, 100.0, 135.0, 165.5, 179.0]
TOF_CASES = [  # (dtt1, dtt2, times of flight)
    (100.0, 1.0, [50.0, 150.0, 1000.0, 5432.1]),
    (1000.0, 5.0, [800.0, 3000.0, 20000.0]),
    (50.0, -0.01, [10.0, 60.0, 200.0]),
    (7476.91, 0.0, [5000.0, 20000.0]),
]


def g(x):
    return "%.17g" % x


def main():
    rows = ["# written by tools/gen_plot_xspace_reference.py (cctbx, numpy)",
            "# tt\t2theta\tlambda\td\tQ\ts\t2theta of d",
            "# tof\tt\tdtt1\tdtt2\td"]
    for lam in WAVELENGTHS:
        for tt in ANGLES:
            d = uctbx.two_theta_as_d(tt, lam, True)
            back = list(uctbx.d_star_sq_as_two_theta(flex.double([1.0 / (d * d)]), lam, True))[0]
            q = numpy.float64(2.0 * math.pi) / numpy.float64(d)
            s = numpy.float64(1.0) / numpy.float64(d)
            rows.append("\t".join(["tt", g(tt), g(lam), g(d), g(q), g(s), g(back)]))
    for dtt1, dtt2, times in TOF_CASES:
        for t in times:
            if dtt2 == 0.0:
                d = t / dtt1
            else:
                roots = [r.real for r in numpy.roots([dtt2, dtt1, -t]) if abs(r.imag) < 1e-12 and r.real > 0]
                d = min(roots)
            rows.append("\t".join(["tof", g(t), g(dtt1), g(dtt2), g(d)]))
    with open(OUT, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
