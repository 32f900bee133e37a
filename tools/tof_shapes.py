"""The time-of-flight peak shape that the fixture scripts share: back-to-back exponentials
convoluted with a Gaussian, in closed form with scipy's erfc and erfcx (checked against a
numerical convolution in gen_tof_ed_pattern_fixtures.py). Imported by scripts in this
folder, run with Debian's /usr/bin/python3."""
import math

import numpy as np
from scipy import special


def omega(dt, a, b, s2):
    """Back-to-back exponentials of unit area convoluted with a Gaussian of variance s2."""
    n = a * b / (2 * (a + b))
    r = math.sqrt(2 * s2)
    y = (a * s2 + dt) / r
    z = (b * s2 - dt) / r
    u = a / 2 * (a * s2 + 2 * dt)
    v = b / 2 * (b * s2 - 2 * dt)
    return n * (exp_erfc(u, y) + exp_erfc(v, z))


def exp_erfc(u, y):
    """exp(u) erfc(y) without overflow: through erfcx where y is positive."""
    y = np.asarray(y, dtype=float)
    u = np.broadcast_to(u, y.shape)
    out = np.empty_like(y)
    pos = y >= 0
    out[pos] = np.exp(u[pos] - y[pos] ** 2) * special.erfcx(y[pos])
    out[~pos] = np.exp(u[~pos]) * special.erfc(y[~pos])
    return out
