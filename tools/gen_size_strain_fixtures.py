#!/usr/bin/python3
"""Writes the fixture of the apparent-size and strain file tests: an orthorhombic phase
(a, b, c = 5, 6, 7 Angstrom) of a 2theta pattern with a quadratic-form size model and the
mmm quartic strain model, every parameter refined with a standard deviation, and the size,
strain and their standard deviations along the directions of the 1 degree grid whose theta and
phi are multiples of 5 degrees, computed here by an independent numpy transcription (double
precision) of the method: the reciprocal vector of length 1/Angstrom along the direction, the
broadening models, the Thompson-Cox-Hastings width and mixing with their derivatives, the
integral breadth H/(2b) and the propagation of the standard deviations through H and eta.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_size_strain_fixtures.py

Output: refinement/tests/data/size_strain_cases.txt.
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "size_strain_cases.txt")

CELL = (5.0, 6.0, 7.0)
LAMBDA = 1.54056
# slot: (value, sigma)
PARAMS = {
    3: (0.01, 0.001),      # U
    15: (0.03, 0.002),     # X
    16: (0.02, 0.003),     # Y
    33: (0.4, 0.02),       # xi
    34: (0.004, 0.0005),   # GauSiz
    18: (0.5, 0.05), 19: (0.8, 0.06), 20: (0.3, 0.03), 21: (0.2, 0.02), 22: (-0.1, 0.01), 23: (0.15, 0.02),
    51: (0.01, 0.001), 52: (0.02, 0.002), 53: (0.005, 0.0008), 54: (0.003, 0.0005), 55: (-0.002, 0.0004),
    56: (0.004, 0.0006),
}


def val(s):
    return PARAMS[s][0]


def sig(s):
    return PARAMS[s][1]


def tch(hg, hl):
    h = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3
         + 0.07842 * hg * hl**4 + hl**5) ** 0.2
    q = hl / h
    eta = max(1.36603 * q - 0.47719 * q * q + 0.11116 * q**3, 1e-6)
    return h, eta


def tch_deriv(hg, hl, h):
    d = 5.0 * h**4
    dg = (5 * hg**4 + 4 * 2.69269 * hg**3 * hl + 3 * 2.42843 * hg**2 * hl**2 + 2 * 4.47163 * hg * hl**3
          + 0.07842 * hl**4) / d
    dl = (2.69269 * hg**4 + 2 * 2.42843 * hg**3 * hl + 3 * 4.47163 * hg**2 * hl**2 + 4 * 0.07842 * hg * hl**3
          + 5 * hl**4) / d
    q = hl / h
    ep = 1.36603 - 0.95438 * q + 0.33348 * q * q
    return dg, dl, -ep * q * dg / h, (1 - q * dl) * ep / h


def pv_step(hg, hl, shg, shl):
    if abs(hg) + abs(hl) < 1e-6:
        h = eta = vh = ve = 0.0
    else:
        h, eta = tch(hg, hl)
        dg, dl, eg, el = tch_deriv(hg, hl, h)
        vh = (dg * shg) ** 2 + (dl * shl) ** 2
        ve = (eg * shg) ** 2 + (el * shl) ** 2
    b = eta / math.pi + (1 - eta) / math.sqrt(math.pi / math.log(2))
    return h, eta, vh, ve, b


def hkl(theta, phi):
    t, f = math.radians(theta), math.radians(phi)
    u = np.array([math.sin(t) * math.cos(f), math.sin(t) * math.sin(f), math.cos(t)])
    return np.array(CELL) * u


DB = math.sqrt(math.log(2) / math.pi) - 1 / math.pi


def size(theta, phi):
    h, k, l = hkl(theta, phi)
    G = 0.036475625 * LAMBDA
    t = np.array([h * h, k * k, l * l, 2 * k * l, 2 * h * l, 2 * h * k])
    z = np.array([val(50 + i) for i in range(1, 7)])
    sz = np.array([sig(50 + i) for i in range(1, 7)])
    F = G * float(t @ z)
    assert F >= 0
    c1 = math.pi / 360 / LAMBDA
    hg = math.sqrt(abs(val(34)))
    shg = 0.5 * sig(34) / hg
    hl = F + val(16)
    shl = math.sqrt(float(np.sum((G * t * sz) ** 2)) + sig(16) ** 2)
    H, eta, vh, ve, b = pv_step(hg, hl, shg, shl)
    beta = H * c1 / b
    if beta < 1e-5:
        return 99999.0, 0.0
    return 1 / beta, math.sqrt((b / (c1 * H * H)) ** 2 * vh + (DB / (c1 * H)) ** 2 * ve)


def strain(theta, phi):
    h, k, l = hkl(theta, phi)
    F = 1.8203743e-4
    T = np.array([h**4, k**4, l**4, h * h * k * k, h * h * l * l, k * k * l * l])
    S = np.array([val(17 + i) for i in range(1, 7)])
    sS = np.array([sig(17 + i) for i in range(1, 7)])
    dst2 = F * float(T @ S)
    vd = 0.25 * float(np.sum((F * T * sS) ** 2)) / dst2 if dst2 > 0 else 0.0
    G, sG, X, sX, xi, sxi = val(3), sig(3), val(15), sig(15), val(33), sig(33)
    kf, c = 1.0, 1250 * math.pi / 180
    hl = X + xi * math.sqrt(abs(dst2))
    shl = math.sqrt(sX**2 + dst2 * sxi**2 + xi**2 * vd)
    m = (1 - xi) ** 2
    hg = kf * math.sqrt(abs(G + m * dst2))
    shg = 0.5 * kf * math.sqrt(sG**2 + m * (4 * dst2 * dst2 * sxi**2 + m * vd)) / hg if hg > 0 else 0.0
    H, eta, vh, ve, b = pv_step(hg, hl, shg, shl)
    return c * H / b, math.sqrt((c / b) ** 2 * vh + (DB * c * H / b**2) ** 2 * ve)


def main():
    with open(OUT, "w") as out:
        out.write("# size and strain along directions (theta phi size sigma strain sigma); numpy transcription\n")
        out.write("cell %g %g %g lambda %g\n" % (CELL + (LAMBDA,)))
        for s in sorted(PARAMS):
            out.write("param %d %.8g %.8g\n" % (s, PARAMS[s][0], PARAMS[s][1]))
        for theta in range(0, 91, 5):
            for phi in range(0, 361, 5):
                a, sa = size(theta, phi)
                e, se = strain(theta, phi)
                out.write("dir %d %d %.9e %.9e %.9e %.9e\n" % (theta, phi, a, sa, e, se))


if __name__ == "__main__":
    main()
