#!/usr/bin/python3
"""Writes murvlib/tests/data/tof_scaled_e1_scipy.tsv: exp(z) E1(z) from scipy.special.exp1 of
complex arguments over the range the time-of-flight Lorentzian parts use, for the test of
murv::expi_e1.

The profiles call it at p = alpha dt + i alpha H/2 and q = -beta dt + i beta H/2, so the points
lie in the upper half-plane, with |z| from about 1e-3 (a narrow peak at its centre) to some
hundreds (the far window of a sharp leading edge). The grid: 64 moduli from 1e-3 to 600,
spaced evenly in log |z|, times 37 arguments from 0 to 180 degrees, plus rows at Im z = 0.05,
0.3, 0.7, 2 and 4.6 for Re z from -200 to 200 (the q and p lines of a typical reflection).
Points on the negative real axis itself are left to the branch test.

Each row: Re z, Im z, Re and Im of exp(z) E1(z) from scipy, then from mpmath at 30 digits
(so the test can tell scipy's own error from the library's), with repr() of a Python float.
The largest relative difference between the two is printed and written as the first line (a
comment).

Usage: /usr/bin/python3 tools/gen_tof_e1_fixture.py
"""
import os
import sys

import mpmath
import numpy as np
from scipy.special import exp1

mpmath.mp.dps = 30
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "murvlib", "tests", "data", "tof_scaled_e1_scipy.tsv")


def points():
    zs = []
    for r in np.geomspace(1e-3, 600.0, 64):
        for deg in np.linspace(0.0, 180.0, 37):
            t = np.deg2rad(deg)
            z = complex(r * np.cos(t), r * np.sin(t))
            if deg == 180.0:
                continue
            zs.append(z)
    for y in (0.05, 0.3, 0.7, 2.0, 4.6):
        for x in np.linspace(-200.0, 200.0, 81):
            zs.append(complex(x, y))
    return zs


def main():
    rows, worst = [], 0.0
    for z in points():
        v = complex(np.exp(z) * exp1(z))
        ref = complex(mpmath.exp(mpmath.mpc(z)) * mpmath.e1(mpmath.mpc(z)))
        worst = max(worst, abs(v - ref) / abs(ref))
        rows.append((z.real, z.imag, v.real, v.imag, float(ref.real), float(ref.imag)))
    with open(OUT, "w") as f:
        f.write("# z, exp(z) E1(z) from scipy.special.exp1, from mpmath; largest relative difference from mpmath %.3g\n" % worst)
        for r in rows:
            f.write("\t".join(repr(float(x)) for x in r) + "\n")
    print("%d rows, scipy vs mpmath max relative difference %.3g" % (len(rows), worst), file=sys.stderr)


if __name__ == "__main__":
    main()
