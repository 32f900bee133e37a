#!/usr/bin/python3
"""Writes the reference values of the peak-shape tests (murvlib/tests/data/):

  peak_special_functions.tsv  erfc(x) and exp(z) E1(z) at chosen arguments, from mpmath
                              (Debian package python3-mpmath) at 40 significant digits: the
                              principal branch of E1, so on the negative real axis the value
                              approached from above (Im z -> 0+).
  gauss_legendre_nodes.tsv    the positive nodes (ascending) and weights of the 6, 10, 20, 40,
                              60, 80, 100, 150, 200, 300, 400, 600, 800 and 1000-point
                              Gauss-Legendre rules on [-1, 1], from numpy.polynomial.legendre.leggauss.
  axial_divergence_profiles.tsv
                              pseudo-Voigt peaks convoluted with the axial-divergence
                              instrument function of Finger, Cox and Jephcoat (J. Appl. Cryst.
                              27 (1994) 892), computed here independently of the library:
                              the weight of an angle 2phi between 2phi_min and 2theta0 is
                              W(2phi) / (h(2phi) cos 2phi), with h = sqrt(cos^2 2phi / cos^2 2theta0 - 1)
                              the height (over the detector distance) of the ray at 2phi and
                              W = 2 min(S, D) for h < |S - D|, S + D - h up to h = S + D;
                              the profile is the weighted mean of pV(2theta - 2phi), integrated
                              with scipy.integrate.quad after the substitution 2phi = 2theta0 - t^2,
                              which removes the 1/sqrt singularity at the peak. Angles below 90
                              degrees only.

  axial_divergence_grid.tsv   the same integration on a grid: 2theta0 of 2, 3, 5, 7, 10, 15, 20,
                              30, 45, 60 and 80 degrees, four pairs of S_L, D_L (0.02 0.015,
                              0.01 0.01, 0.03 0.01, 0.005 0.03) and two peaks (eta 0.3,
                              H 0.1; eta 0.7, H 0.05), 41 points each from 2phi_min - 3H
                              (0 when that is negative) to 2theta0 + 3H.

Every number is written with repr() of a Python float (17 significant digits), so the files are
byte-identical when the script is run again.

Usage: /usr/bin/python3 tools/gen_peak_shape_fixtures.py   (from the project root)
"""
import math
import os

import mpmath
import numpy as np
from scipy import integrate

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "murvlib", "tests", "data")
mpmath.mp.dps = 40


def write(name, header, rows):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(header)
        for r in rows:
            f.write("\t".join(r) + "\n")


def special_functions():
    rows = []
    for x in [-27.0, -9.5, -3.0, -1.0, -0.5, -1e-3, 0.0, 1e-3, 0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 4.5,
              6.0, 8.0, 10.0, 12.0, 20.0, 26.0, 27.0]:
        rows.append(["erfc", repr(x), repr(float(mpmath.erfc(x)))])
    zs = [complex(0.05, 0.02), complex(0.5, 0), complex(1, 1), complex(-2, 3), complex(3, -4),
          complex(6, 8), complex(10, 0), complex(10.001, 0), complex(-15, 0), complex(-15, 0.5),
          complex(-8, -12), complex(-25, 0), complex(-25, 2e-9), complex(30, 0), complex(12, 40),
          complex(-3, 25), complex(0.2, -9.9)]
    for z in zs:
        v = mpmath.exp(z) * mpmath.e1(z)
        rows.append(["e1", repr(z.real), repr(z.imag), repr(float(v.real)), repr(float(v.imag))])
    write("peak_special_functions.tsv",
          "# erfc x value | e1 re(z) im(z) re(exp(z)E1(z)) im(exp(z)E1(z)); mpmath 40 digits\n", rows)


def gauss_legendre():
    rows = []
    for n in [6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000]:
        x, w = np.polynomial.legendre.leggauss(n)
        for i in range(n // 2, n):
            rows.append([str(n), repr(float(x[i])), repr(float(w[i]))])
    write("gauss_legendre_nodes.tsv", "# points node weight (positive half, ascending); numpy leggauss\n", rows)


def pseudo_voigt(d, h, eta):
    g = 2.0 / h * math.sqrt(math.log(2.0) / math.pi) * math.exp(-4.0 * math.log(2.0) * d * d / (h * h))
    l = 2.0 / (math.pi * h) / (1.0 + 4.0 * d * d / (h * h))
    return (1.0 - eta) * g + eta * l


def fcj_profile(eta, h, s, dl, tth0, tths):
    rad = math.pi / 180.0
    c = math.cos(tth0 * rad)
    a = c * math.sqrt(1.0 + (s + dl) ** 2)
    phimin = math.acos(a) / rad if a <= 1.0 else 0.0
    # With one slit of no width the overlap 2 min(S, D) vanishes; the profile is then the limit
    # of the weights S + D - h over the whole range, as the library takes it.
    flat = min(s, dl) > 1e-7

    def weight(delta):
        cd = math.cos(delta * rad)
        hh2 = cd * cd / (c * c) - 1.0
        if hh2 <= 0.0:
            return 0.0
        hh = math.sqrt(hh2)
        w = 2.0 * min(s, dl) if (flat and hh < abs(s - dl)) else s + dl - hh
        return max(w, 0.0) / (hh * cd)

    tmax = math.sqrt(tth0 - phimin)
    breaks = [0.0, tmax]
    ai = c * math.sqrt(1.0 + (s - dl) ** 2)
    if flat and ai <= 1.0:
        breaks.append(math.sqrt(max(tth0 - math.acos(ai) / rad, 0.0)))

    def integral(f, extra):
        pts = sorted(set(p for p in breaks + extra if 0.0 <= p <= tmax))
        total = 0.0
        for lo, hi in zip(pts, pts[1:]):
            if hi > lo:
                total += integrate.quad(lambda t: f(tth0 - t * t) * 2.0 * t, lo, hi, limit=400,
                                        epsabs=1e-12, epsrel=1e-9)[0]
        return total

    norm = integral(weight, [])
    out = []
    for x in tths:
        # split the range where the sharp pseudo-Voigt centred at x lies
        extra = [math.sqrt(max(tth0 - (x + k * h), 0.0)) for k in (-3, -1, -0.3, 0, 0.3, 1, 3)]
        val = integral(lambda delta: weight(delta) * pseudo_voigt(x - delta, h, eta), extra)
        out.append(val / norm)
    return phimin, out


def profile_rows(eta, h, s, dl, tth0):
    """41 points from 2phi_min - 3H (not below 0) to 2theta0 + 3H, one fixture row each."""
    rad = math.pi / 180.0
    a = math.cos(tth0 * rad) * math.sqrt(1.0 + (s + dl) ** 2)
    phimin = math.acos(a) / rad if a <= 1.0 else 0.0
    lo, hi = max(phimin - 3.0 * h, 0.0), tth0 + 3.0 * h
    tths = [lo + (hi - lo) * i / 40.0 for i in range(41)]
    _, vals = fcj_profile(eta, h, s, dl, tth0, tths)
    return [[repr(eta), repr(h), repr(s), repr(dl), repr(tth0), repr(x), repr(v)] for x, v in zip(tths, vals)]


def axial_divergence():
    cases = [  # eta, H, S_L, D_L, 2theta0
        (0.3, 0.10, 0.020, 0.015, 10.0),
        (0.3, 0.10, 0.020, 0.015, 25.0),
        (0.5, 0.08, 0.010, 0.010, 35.0),
        (0.2, 0.12, 0.000, 0.020, 20.0),
        (0.6, 0.15, 0.030, 0.010, 60.0),
        (0.1, 0.20, 0.025, 0.020, 85.0),
        (0.4, 0.05, 0.015, 0.005, 15.0),
    ]
    rows = []
    for eta, h, s, dl, tth0 in cases:
        rows += profile_rows(eta, h, s, dl, tth0)
    write("axial_divergence_profiles.tsv",
          "# eta H S_L D_L 2theta0 2theta P; independent Finger-Cox-Jephcoat integration (scipy quad)\n", rows)


def axial_divergence_grid():
    rows = []
    for tth0 in [2.0, 3.0, 5.0, 7.0, 10.0, 15.0, 20.0, 30.0, 45.0, 60.0, 80.0]:
        for s, dl in [(0.02, 0.015), (0.01, 0.01), (0.03, 0.01), (0.005, 0.03)]:
            for eta, h in [(0.3, 0.1), (0.7, 0.05)]:
                rows += profile_rows(eta, h, s, dl, tth0)
    write("axial_divergence_grid.tsv",
          "# eta H S_L D_L 2theta0 2theta P; Finger-Cox-Jephcoat integration (scipy quad) on a grid of angles\n", rows)


special_functions()
gauss_legendre()
axial_divergence()
axial_divergence_grid()
