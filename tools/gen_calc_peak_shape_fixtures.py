#!/usr/bin/python3
"""Reference values of the calculator's peak shapes (pattern_calculator/tests/data/
calc_peak_shapes.tsv), computed here independently of the library:

  gaussian     scipy.stats.norm.pdf with sigma = H / (2 sqrt(2 ln 2))
  lorentzian   scipy.stats.cauchy.pdf with gamma = H / 2
  pseudo_voigt (1 - eta) of the first plus eta of the second
  tch          the pseudo-Voigt above at the Thompson-Cox-Hastings width and fraction
               (P. Thompson, D. E. Cox, J. B. Hastings, J. Appl. Cryst. 20 (1987) 79)
  split        two half-profiles of unit height, (1 - eta) exp(-4 ln 2 x^2 / H^2) +
               eta / (1 + 4 x^2 / H^2) with the width and fraction of their side, divided by
               their area found by scipy.integrate.quad over each half-line (not by the
               closed-form coefficients the library uses)
  exponential  scipy.stats.expon.pdf with scale 1 / alpha
  ikeda_carpenter
               its defining expression, normalised by quad over the half-line x >= 0
  back_to_back the pair of exponentials at the height N = alpha beta / (2 (alpha + beta)),
               as the library defines it: its area is 1/2

Each shape is integrated by scipy.integrate.quad over the whole line, and the script stops
unless every area is 1 (the back-to-back pair 1/2) within 1e-7: the values then belong to
unit-area profiles, and the tests compare the library's values with them.

Lines: SHAPE P1 [P2 ...] | X VALUE (17 significant digits).
Run: /usr/bin/python3 tools/gen_calc_peak_shape_fixtures.py (python3-scipy, python3-numpy)
"""
import math
import os

import numpy as np
from scipy import integrate, stats

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "pattern_calculator", "tests", "data", "calc_peak_shapes.tsv")
LN2 = math.log(2.0)


def gauss(h):
    return lambda x: stats.norm.pdf(x, scale=h / (2.0 * math.sqrt(2.0 * LN2)))


def lorentz(h):
    return lambda x: stats.cauchy.pdf(x, scale=h / 2.0)


def pseudo_voigt(h, eta):
    g, l = gauss(h), lorentz(h)
    return lambda x: (1.0 - eta) * g(x) + eta * l(x)


def tch(hg, hl):
    s = hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3 \
        + 0.07842 * hg * hl ** 4 + hl ** 5
    h = abs(s) ** 0.2
    q = hl / h
    eta = max(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1e-6)
    return pseudo_voigt(h, eta)


def half(h, eta):
    return lambda x: (1.0 - eta) * math.exp(-4.0 * LN2 * x * x / (h * h)) + eta / (1.0 + 4.0 * x * x / (h * h))


def split(h1, h2, eta1, eta2):
    left, right = half(h1, eta1), half(h2, eta2)
    area = integrate.quad(left, -np.inf, 0.0, epsabs=1e-13, epsrel=1e-12)[0] + \
        integrate.quad(right, 0.0, np.inf, epsabs=1e-13, epsrel=1e-12)[0]
    return lambda x: (left(x) if x < 0 else right(x)) / area


def normalised(f, lo, hi):
    area = integrate.quad(f, lo, hi, epsabs=1e-14, epsrel=1e-13, limit=200)[0]
    return lambda x: f(x) / area


def exponential(alpha):
    return lambda x: stats.expon.pdf(x, scale=1.0 / alpha)


def back_to_back(alpha, beta):
    # The library's height N = alpha beta / (2 (alpha + beta)) gives the pair half the unit
    # area, which the script checks as it is.
    n = 0.5 * alpha * beta / (alpha + beta)
    return lambda x: n * (math.exp(alpha * x) if x < 0 else math.exp(-beta * x))


def ikeda_carpenter(alpha, beta, r):
    d = alpha - beta

    def f(x):
        if x < 0:
            return 0.0
        return (1 - r) * x * x * math.exp(-alpha * x) + r * 2 * beta / d ** 3 * (
            math.exp(-beta * x) - math.exp(-alpha * x) * (1 + d * x + d * d * x * x / 2))
    return normalised(f, 0.0, np.inf)


CASES = [
    ("gaussian", (0.8,), gauss(0.8)),
    ("gaussian", (0.05,), gauss(0.05)),
    ("lorentzian", (0.8,), lorentz(0.8)),
    ("lorentzian", (2.5,), lorentz(2.5)),
    ("pseudo_voigt", (0.6, 0.35), pseudo_voigt(0.6, 0.35)),
    ("pseudo_voigt", (1.7, 0.9), pseudo_voigt(1.7, 0.9)),
    ("split", (0.4, 0.9, 0.2, 0.7), split(0.4, 0.9, 0.2, 0.7)),
    ("split", (1.3, 0.5, 0.95, 0.05), split(1.3, 0.5, 0.95, 0.05)),
    ("split", (0.7, 0.7, 0.5, 0.5), split(0.7, 0.7, 0.5, 0.5)),
    ("tch", (0.3, 0.2), tch(0.3, 0.2)),
    ("tch", (0.1, 0.9), tch(0.1, 0.9)),
    ("tch", (1.2, 0.0), tch(1.2, 0.0)),
    ("tch", (0.0, 0.5), tch(0.0, 0.5)),
    ("exponential", (2.5,), exponential(2.5)),
    ("back_to_back", (1.8, 0.6), back_to_back(1.8, 0.6)),
    ("ikeda_carpenter", (2.2, 0.7, 0.4), ikeda_carpenter(2.2, 0.7, 0.4)),
]


def width_of(params):
    return max(abs(p) for p in params[:2]) if params else 1.0


def main():
    lines = ["# Peak shapes from scipy (see tools/gen_calc_peak_shape_fixtures.py): SHAPE PARAMS | X VALUE"]
    for name, params, f in CASES:
        # Each piece of the domain separately, so that quad sees no kink inside a range.
        pieces = [(0.0, np.inf)] if name in ("exponential", "ikeda_carpenter") else [(-np.inf, 0.0), (0.0, np.inf)]
        area = sum(integrate.quad(f, lo, hi, epsabs=1e-13, epsrel=1e-12, limit=400)[0] for lo, hi in pieces)
        expected = 0.5 if name == "back_to_back" else 1.0
        assert abs(area - expected) < 1e-7, (name, params, area)
        w = {"exponential": 1.0, "back_to_back": 2.0, "ikeda_carpenter": 2.0}.get(name, width_of(params))
        for t in (-3.0, -1.2, -0.5, -0.13, 0.0, 0.21, 0.5, 0.9, 1.6, 3.5):
            x = t * w
            lines.append("%s %s | %r %r" % (name, " ".join(repr(p) for p in params), float(np.float32(x)),
                                             float(f(float(np.float32(x))))))
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
