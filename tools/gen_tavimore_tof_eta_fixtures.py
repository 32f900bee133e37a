#!/usr/bin/python3
"""Reference values of the classic plot program's time-of-flight fit with a Lorentzian part.

Writes classic_plot/tests/data/fitting/:
  tof_eta_peaks.dat            a synthetic time-of-flight pattern, lines "tof counts sigma": two
                               back-to-back-exponential peaks convoluted with a pseudo-Voigt,
                               (1 - eta) Gaussian + eta Lorentzian, both of full width
                               H = 2.35482 sqrt(variance), at 15000 and 17000 (d = tof / 10000),
                               integrated intensities 200000 and 120000, alpha 0.05, beta 0.02,
                               eta 0.3, variance 300 d^2 + 20, on a straight background from 50
                               at 14000 to 40 at 18000; 14000..18000 in steps of 5, Gaussian noise
                               of sigma sqrt(y) (numpy RandomState(1531)); sigma = sqrt(counts).
  tof_eta_peaks_reference.txt  scipy.optimize.least_squares' weighted answer for alpha, beta,
                               Sig-1, eta, the two background values and each peak's position
                               and intensity, with Sig-0 = 20 and Sig-2 = 0 fixed.

The Lorentzian part is the numerical convolution of the two exponentials with the Lorentzian
(Simpson's rule on the exponential's own scale), not a closed form. As in the fitted model, a
peak adds nothing beyond 15 (ln 4 / alpha + H) below and 15 (ln 4 / beta + H) above its position.

Run: /usr/bin/python3 tools/gen_tavimore_tof_eta_fixtures.py (needs numpy and scipy; about a
minute).
"""
import math
import os
import sys

import numpy as np
from scipy.integrate import simpson
from scipy.optimize import least_squares

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tof_shapes import omega  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "classic_plot", "tests", "data", "fitting")
DTT1 = 10000.0
T1, T2 = 14000.0, 18000.0
SIG0 = 20.0
# The exponential's scale s = rate x distance, up to e^-36.
S = np.linspace(0.0, 36.0, 7201)


def lorentzian(t, h):
    g = h / 2.0
    return g / math.pi / (t * t + g * g)


def omega_lorentz(dt, a, b, h):
    """Back-to-back exponentials of unit area convoluted with a Lorentzian of full width h:
    (2N / a) int e^-s L(dt + s / a) ds + (2N / b) int e^-s L(dt - s / b) ds, N = ab / 2(a + b)."""
    n2 = a * b / (a + b)
    e = np.exp(-S)[None, :]
    low = simpson(e * lorentzian(dt[:, None] + S[None, :] / a, h), x=S, axis=1)
    high = simpson(e * lorentzian(dt[:, None] - S[None, :] / b, h), x=S, axis=1)
    return n2 / a * low + n2 / b * high


def model(p, t):
    alpha, beta, sig1, eta, b1, b2 = p[:6]
    y = b1 + (b2 - b1) * (t - T1) / (T2 - T1)
    for k in range(2):
        pos, inten = p[6 + 2 * k], p[7 + 2 * k]
        d = pos / DTT1
        h = 2.35482 * math.sqrt(abs(SIG0 + sig1 * d * d))
        dt = t - pos
        inside = np.where(dt <= 0, np.abs(dt) <= 15 * (math.log(4) / alpha + h),
                          np.abs(dt) <= 15 * (math.log(4) / beta + h))
        s2 = h * h / (8.0 * math.log(2.0))
        shape = np.zeros_like(t)
        dti = dt[inside]
        shape[inside] = (1 - eta) * omega(dti, alpha, beta, s2) + eta * omega_lorentz(dti, alpha, beta, h)
        y = y + inten * shape
    return y


def main():
    os.makedirs(OUT, exist_ok=True)
    t = np.arange(T1, T2 + 1e-9, 5.0)
    truth = [0.05, 0.02, 300.0, 0.3, 50.0, 40.0, 15000.0, 200000.0, 17000.0, 120000.0]
    y = model(truth, t)
    rs = np.random.RandomState(1531)
    y = y + np.sqrt(y) * rs.standard_normal(len(t))
    lines = ["%.1f %.3f %.4f" % (a, b, math.sqrt(b)) for a, b in zip(t, y)]
    with open(os.path.join(OUT, "tof_eta_peaks.dat"), "w") as f:
        f.write("\n".join(lines) + "\n")
    data = np.array([[float(v) for v in l.split()] for l in lines])
    x, yo, s = data.T
    start = [0.04, 0.025, 250.0, 0.2, 45.0, 45.0, 15010.0, 180000.0, 17010.0, 110000.0]
    r = least_squares(lambda p: (yo - model(p, x)) / s, start, xtol=1e-12, ftol=1e-12, gtol=1e-12,
                      x_scale="jac")
    names = ["alpha", "beta", "sig1", "eta", "background_14000", "background_18000", "position_1",
             "intensity_1", "position_2", "intensity_2"]
    with open(os.path.join(OUT, "tof_eta_peaks_reference.txt"), "w") as f:
        f.write("# name scipy\n")
        for n, v in zip(names, r.x):
            f.write("%s %.8g\n" % (n, v))
        f.write("reduced_chi2 %.8g\n" % (float(np.sum(r.fun ** 2)) / (len(x) - len(r.x))))


if __name__ == "__main__":
    main()
