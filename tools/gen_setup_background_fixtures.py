#!/usr/bin/python3
"""Fixture of the run set-up's background test (refinement/tests/data/setup_background_numpy.txt):
the values of BK that the set-up computes for each background kind, computed independently with
numpy and scipy in float64 from the float32 inputs.

  * polynomial (Nba 0, -3): t = x / Bkpos - 1, c1 + c2 t + ... + c9 t^8 + c10/x + c11/x^2 +
    c12/x^3, evaluated with numpy.polynomial.polynomial.polyval on t and on 1/x;
  * Debye-like and polynomial (Nba -1): the polynomial plus sum_k Bc(k) sinc(Q D(k)) with
    Q = 4 pi sin(x/2 deg) / lambda (numpy.sinc), one D(k) being 0;
  * cosine Fourier series (Nba -4): c1 + sum_{k=2..18} c_k cos((k-1) b x deg), b = 1 for an
    angle pattern and 180 / Thmax for a time-of-flight one (Uni 1);
  * Chebychev (Nba -5): numpy.polynomial.chebyshev.chebval(t, c1..c24) with
    t = (x - (Thmin+Thmax)/2) 2 / (Thmax - Thmin) clamped to [-1, 1] (the grid runs past both
    limits, so the clamp is exercised);
  * linear interpolation (Nba 5): numpy.interp through the points and the end point
    (Thmax, h_N) that the set-up appends, the first height held below the first point;
  * cubic spline (Nba -8): scipy.interpolate.CubicSpline(bc_type='natural') through the points
    and the appended end point, the first height held at and below the first point.

Each case is a block: a line "case NAME", "param KEY VALUE" lines, "coef" (24 values),
"points N" with N lines "x h", "x" and "bk" lines of the grid. Run with Debian's python3:
    /usr/bin/python3 tools/gen_setup_background_fixtures.py
The output is byte-identical when re-run (seeded).
"""
import os

import numpy as np
from numpy.polynomial import chebyshev, polynomial
from scipy.interpolate import CubicSpline

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "setup_background_numpy.txt")
f32 = np.float32


def grid(thmin, step, n):
    return np.array([f32(thmin) + f32(i) * f32(step) for i in range(n)], dtype=np.float32)


def poly_part(x, c, bkpos):
    x = x.astype(float)
    t = x / float(bkpos) - 1.0
    inv = 1.0 / x
    return polynomial.polyval(t, c[0:9]) + polynomial.polyval(inv, [0.0, c[9], c[10], c[11]])


def debye_part(x, c, lam):
    q = 4.0 * np.pi * np.sin(np.radians(x.astype(float) / 2.0)) / float(lam)
    total = np.zeros_like(q)
    for k in range(6):
        u = q * c[18 + k]
        total += c[12 + k] * np.sinc(u / np.pi)
    return total


def cosine_part(x, c, b):
    total = np.full(len(x), c[0])
    for k in range(2, 19):
        total += c[k - 1] * np.cos(np.radians((k - 1) * float(b) * x.astype(float)))
    return total


def cheb_part(x, c, thmin, thmax):
    t = (x.astype(float) - (thmin + thmax) / 2.0) * 2.0 / (thmax - thmin)
    return chebyshev.chebval(np.clip(t, -1.0, 1.0), c[0:24])


def linear_part(x, px, ph, thmax):
    xs, hs = list(px), list(ph)
    if xs[-1] <= thmax:
        xs.append(thmax), hs.append(hs[-1])
    return np.interp(x.astype(float), xs, hs, left=hs[0], right=hs[-1])


def spline_part(x, px, ph, thmax):
    xs, hs = list(px), list(ph)
    if thmax > xs[-1]:
        xs.append(thmax), hs.append(hs[-1])
    s = CubicSpline(xs, hs, bc_type="natural")
    xf = x.astype(float)
    return np.where(xf <= xs[0], hs[0], s(xf))


def block(name, params, coef, points, x, bk):
    lines = ["case " + name]
    lines += ["param %s %s" % (k, repr(float(v)) if isinstance(v, float) else str(v)) for k, v in params]
    lines.append("coef " + " ".join("%.9g" % v for v in coef))
    lines.append("points %d" % len(points))
    lines += ["%.9g %.9g" % p for p in points]
    lines.append("x " + " ".join("%.9g" % v for v in x))
    lines.append("bk " + " ".join("%.12g" % v for v in bk))
    return lines


def main():
    rng = np.random.default_rng(20261228)
    out = []
    # Polynomial and Debye terms on an angle grid.
    x = grid(10.0, 0.5, 221)
    c = [float(f32(v)) for v in rng.uniform(-2.0, 2.0, 24)]
    c[0] = 150.0
    c[18 + 2] = 0.0  # D(3) = 0: Bc(3) is added at every point
    for k in range(6):
        c[18 + k] = float(f32(abs(c[18 + k]) * 2.0)) if k != 2 else 0.0
    params = [("nba", 0), ("sign", 1), ("bkpos", 40.0), ("lambda", 1.54056), ("thmin", 10.0), ("thmax", 120.0),
              ("step", 0.5), ("uni", 0)]
    out += block("polynomial", params, c, [], x, poly_part(x, c, 40.0))
    params[0:2] = [("nba", 3), ("sign", -1)]
    out += block("polynomial12", params, c, [], x, poly_part(x, c, 40.0))
    params[0:2] = [("nba", 1), ("sign", -1)]
    out += block("debye", params, c, [], x, poly_part(x, c, 40.0) + debye_part(x, c, 1.54056))
    # Cosine series, angle and time of flight.
    cc = [float(f32(v)) for v in rng.uniform(-5.0, 5.0, 24)]
    params = [("nba", 4), ("sign", -1), ("bkpos", 40.0), ("lambda", 1.54056), ("thmin", 10.0), ("thmax", 120.0),
              ("step", 0.5), ("uni", 0)]
    out += block("cosine", params, cc, [], x, cosine_part(x, cc, 1.0))
    xt = grid(1000.0, 50.0, 381)
    params = [("nba", 4), ("sign", -1), ("bkpos", 5000.0), ("lambda", 1.0), ("thmin", 1000.0), ("thmax", 20000.0),
              ("step", 50.0), ("uni", 1)]
    out += block("cosine_tof", params, cc, [], xt, cosine_part(xt, cc, 180.0 / 20000.0))
    # Chebychev on a grid that runs past both limits.
    xc = grid(5.0, 0.5, 241)
    params = [("nba", 5), ("sign", -1), ("bkpos", 40.0), ("lambda", 1.54056), ("thmin", 10.0), ("thmax", 120.0),
              ("step", 0.5), ("uni", 0)]
    out += block("chebychev", params, cc, [], xc, cheb_part(xc, cc, 10.0, 120.0))
    # Linear interpolation: first point on the grid, last below Thmax.
    pts = [(12.0, 100.0), (30.0, 140.0), (30.00005, 90.0), (55.5, 120.0), (110.0, 80.0)]
    params = [("nba", 5), ("sign", 1), ("bkpos", 40.0), ("lambda", 1.54056), ("thmin", 10.0), ("thmax", 120.0),
              ("step", 0.5), ("uni", 0)]
    px, ph = [f32(p[0]) for p in pts], [f32(p[1]) for p in pts]
    out += block("linear", params, [0.0] * 24, pts, x, linear_part(x, [float(v) for v in px], [float(v) for v in ph], 120.0))
    # Cubic spline through eight points.
    pts = [(12.0, 100.0), (20.0, 130.0), (33.0, 95.0), (47.5, 120.0), (60.0, 85.0), (75.0, 110.0), (90.0, 70.0),
           (105.0, 90.0)]
    params[0:2] = [("nba", 8), ("sign", -1)]
    px, ph = [float(f32(p[0])) for p in pts], [float(f32(p[1])) for p in pts]
    out += block("spline", params, [0.0] * 24, pts, x, spline_part(x, px, ph, 120.0))
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
