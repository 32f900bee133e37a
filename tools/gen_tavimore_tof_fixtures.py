#!/usr/bin/python3
"""Reference values of the classic plot program's time-of-flight peak model.

Writes classic_plot/tests/data/fitting/:
  tof_three_peaks.dat            a synthetic time-of-flight pattern, lines "tof counts sigma":
                                 three back-to-back-exponential peaks convoluted with a
                                 Gaussian (no Lorentzian part), at 15000, 20000 and 26000
                                 (d = tof / 10000), integrated intensities 200000, 150000 and
                                 100000, alpha 0.05 and beta 0.02 for all, Gaussian variance
                                 300 d^2 + 20, on a straight background from 50 at 13000 to 30
                                 at 28000; 13000..28000 in steps of 5, Gaussian noise of sigma
                                 sqrt(y) (numpy RandomState(153)); sigma = sqrt(counts).
  tof_three_peaks_reference.txt  scipy.optimize.least_squares' weighted answer (trust region,
                                 tight tolerances) for alpha, beta, Sig-1, the background values
                                 at the two ends and each peak's position and intensity, with
                                 Sig-0 = 20 and Sig-2 = 0 fixed. The Gaussian variance handed to
                                 the shape is that of the width 2.35482 sqrt(variance), as the
                                 model forms it.

Run: /usr/bin/python3 tools/gen_tavimore_tof_fixtures.py (needs numpy and scipy).
"""
import math
import os
import sys

import numpy as np
from scipy.optimize import least_squares

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tof_shapes import omega  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "classic_plot", "tests", "data", "fitting")
DTT1 = 10000.0
T1, T2 = 13000.0, 28000.0
SIG0 = 20.0


def model(p, t):
    alpha, beta, sig1, b1, b2 = p[:5]
    y = b1 + (b2 - b1) * (t - T1) / (T2 - T1)
    for k in range(3):
        pos, inten = p[5 + 2 * k], p[6 + 2 * k]
        d = pos / DTT1
        var = SIG0 + sig1 * d * d
        s2 = (2.35482 * math.sqrt(abs(var))) ** 2 / (8.0 * math.log(2.0))
        y = y + inten * omega(t - pos, alpha, beta, s2)
    return y


def main():
    os.makedirs(OUT, exist_ok=True)
    t = np.arange(T1, T2 + 1e-9, 5.0)
    truth = [0.05, 0.02, 300.0, 50.0, 30.0, 15000.0, 200000.0, 20000.0, 150000.0, 26000.0, 100000.0]
    y = model(truth, t)
    rs = np.random.RandomState(153)
    y = y + np.sqrt(y) * rs.standard_normal(len(t))
    lines = ["%.1f %.3f %.4f" % (a, b, math.sqrt(b)) for a, b in zip(t, y)]
    with open(os.path.join(OUT, "tof_three_peaks.dat"), "w") as f:
        f.write("\n".join(lines) + "\n")
    data = np.array([[float(v) for v in l.split()] for l in lines])
    x, yo, s = data.T
    start = [0.04, 0.025, 250.0, 45.0, 35.0, 15010.0, 180000.0, 20010.0, 140000.0, 26010.0, 90000.0]
    r = least_squares(lambda p: (yo - model(p, x)) / s, start, xtol=1e-15, ftol=1e-15, gtol=1e-15,
                      x_scale="jac")
    names = ["alpha", "beta", "sig1", "background_13000", "background_28000", "position_1", "intensity_1",
             "position_2", "intensity_2", "position_3", "intensity_3"]
    with open(os.path.join(OUT, "tof_three_peaks_reference.txt"), "w") as f:
        f.write("# name scipy\n")
        for n, v in zip(names, r.x):
            f.write("%s %.8g\n" % (n, v))
        f.write("reduced_chi2 %.8g\n" % (float(np.sum(r.fun ** 2)) / (len(x) - len(r.x))))


if __name__ == "__main__":
    main()
