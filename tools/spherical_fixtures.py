#!/usr/bin/python3
"""Reference values for the spherical-function tests, from SciPy.

Writes murvlib/tests/data/spherical_values.txt with lines of four kinds:
  lpmv l m x value                 scipy.special.lpmv (Condon-Shortley phase included)
  ylm l m p theta phi value        real harmonic sqrt(2) Re/Im of scipy.special.sph_harm
                                   (cosine type p = 1, sine type p = -1; m = 0: Y itself),
                                   angles in degrees
  sjn n k x j dj                   j_k(x) and its derivative (scipy.special.spherical_jn),
                                   to be found in the list of orders 0 .. n
  slater n l z k value             the radial integral of r^(n+2) exp(-z r) j_l(k r), by
                                   mpmath's quadrature in 30 digits (j_l from its Bessel
                                   function of half-integer order), rounded once to double:
                                   the same on every processor
Run with Debian's /usr/bin/python3 (python3-scipy, python3-mpmath).
"""
import os

import mpmath
import numpy as np
from scipy.special import lpmv, sph_harm, spherical_jn

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "murvlib", "tests", "data",
                   "spherical_values.txt")


def real_ylm(l, m, p, theta_deg, phi_deg):
    th, ph = np.radians(theta_deg), np.radians(phi_deg)
    y = sph_harm(m, l, ph, th)  # scipy: (order m, degree l, azimuth, polar)
    if m == 0:
        return y.real if p >= 1 else 0.0
    return np.sqrt(2.0) * (y.real if p >= 1 else y.imag)


def slater(n, l, z, k):
    """The integral of r^(n+2) exp(-z r) j_l(k r) over r > 0."""
    with mpmath.workdps(30):
        z, k = mpmath.mpf(z), mpmath.mpf(k)

        def f(r):
            if r == 0:
                return mpmath.mpf(0)
            x = k * r
            return r ** (n + 2) * mpmath.exp(-z * r) * mpmath.sqrt(mpmath.pi / (2 * x)) * mpmath.besselj(l + 0.5, x)

        return float(mpmath.quad(f, [0, 1, 4, 16, mpmath.inf]))


def main():
    lines = []
    for l, m, x in [(0, 0, 0.3), (1, 0, -0.7), (1, 1, 0.0), (1, 1, 0.6), (2, 0, 0.5), (2, 1, 0.25),
                    (2, 2, -0.8), (3, 2, 0.1), (4, 3, -0.45), (5, 5, 0.9), (6, 4, 0.33), (8, 0, 0.77),
                    (10, 7, -0.2), (12, 12, 0.5), (7, 1, 1.0), (7, 1, -1.0)]:
        lines.append("lpmv %d %d %.9g %.17g" % (l, m, x, lpmv(m, l, x)))
    for l, m, p, th, ph in [(0, 0, 1, 33.0, 10.0), (1, 0, 1, 60.0, 0.0), (1, 1, 1, 90.0, 0.0),
                            (1, 1, -1, 90.0, 90.0), (2, 1, 1, 45.0, 30.0), (2, 2, -1, 70.0, 200.0),
                            (3, 2, -1, 54.7356, 45.0), (4, 0, 1, 20.0, 0.0), (4, 4, 1, 80.0, 15.0),
                            (6, 3, -1, 110.0, -40.0), (8, 5, 1, 150.0, 300.0), (10, 10, -1, 85.0, 7.0),
                            (10, 6, 1, 35.0, 123.0)]:
        lines.append("ylm %d %d %d %.9g %.9g %.17g" % (l, m, p, th, ph, real_ylm(l, m, p, th, ph)))
    for n, x in [(5, 1.0), (10, 0.1), (12, 7.5), (20, 25.0), (30, 3.0), (8, 40.0), (3, 2.0), (50, 1.0)]:
        for k in sorted({0, 1, 2, n // 2, n}):
            lines.append("sjn %d %d %.17g %.17g %.17g" % (n, k, x, spherical_jn(k, x),
                                                          spherical_jn(k, x, derivative=True)))
    for n, l, z, k in [(-1, 0, 2.0, 1.0), (0, 0, 2.0, 1.0), (1, 0, 3.0, 2.0), (2, 1, 4.0, 5.0),
                       (3, 2, 5.5, 3.0), (4, 4, 3.0, 6.0), (6, 3, 7.0, 2.5), (5, 6, 6.0, 4.0)]:
        lines.append("slater %d %d %.9g %.9g %.17g" % (n, l, z, k, slater(n, l, z, k)))
    with open(OUT, "w") as f:
        f.write("# reference values from scipy.special and mpmath (see tools/spherical_fixtures.py)\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
